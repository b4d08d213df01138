#!/usr/bin/env bash
# Instructions per frame of the game at wave 55 (game_bench's Wave55), counted by callgrind: only
# inside the measured frames (MeasuredFrame), divided by their number. A figure that compares one
# version with the next on a noisy machine, where times do not.
#
#     bench/callgrind_frame.sh [game_bench binary] [ship]
#
# defaults: build/release/bench/game_bench, starter_ship (or titan_bastion). Takes a minute or two.
set -euo pipefail
bench=${1:-build/release/bench/game_bench}
ship=${2:-starter_ship}
command -v valgrind >/dev/null || { echo "needs valgrind (apt-get install valgrind)" >&2; exit 2; }
[ -x "$bench" ] || { echo "no benchmark binary at $bench (build the release preset first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$work/out" --collect-atstart=no \
  --toggle-collect='*MeasuredFrame*' \
  "$bench" --benchmark_filter="^Wave55/$ship/" >"$work/table" 2>"$work/log"
frames=$(grep -o "Wave55/$ship/iterations:[0-9]*" "$work/table" | head -1 | cut -d: -f2)
total=$(callgrind_annotate "$work/out" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1; exit }')
[ -n "$frames" ] && [ -n "$total" ] || { echo "callgrind gave no figures; see its log:" >&2; cat "$work/log" >&2; exit 1; }
echo "Wave55/$ship: $((total / frames)) instructions per frame ($total over $frames frames)"
