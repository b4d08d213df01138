#!/usr/bin/env bash
# Instructions per frame of one of game_bench's game runs, counted by callgrind: only inside the
# measured frames (MeasuredFrame), divided by their number. A figure that compares one version
# with the next on a noisy machine, where times do not.
#
#     bench/callgrind_frame.sh [game_bench binary] [run]
#
# run: a benchmark's name, e.g. Wave55/starter_ship (the default), Wave55Drawn/starter_ship,
# Bullets10kDrawn, StressBullets/10000; a ship alone (starter_ship, titan_bastion) means
# Wave55/<ship>. Defaults: build/release/bench/game_bench. Takes a minute or two (the drawn
# 10,000 bullets about ten).
set -euo pipefail
bench=${1:-build/release/bench/game_bench}
run=${2:-Wave55/starter_ship}
case $run in */* | Bullets10kDrawn) ;; *) run=Wave55/$run ;; esac
command -v valgrind >/dev/null || { echo "needs valgrind (apt-get install valgrind)" >&2; exit 2; }
[ -x "$bench" ] || { echo "no benchmark binary at $bench (build the release preset first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$work/out" --collect-atstart=no \
  --toggle-collect='*MeasuredFrame*' \
  "$bench" --benchmark_filter="^$run/" >"$work/table" 2>"$work/log"
frames=$(grep -o "$run/iterations:[0-9]*" "$work/table" | head -1 | cut -d: -f2)
# awk reads to the end: stopping early would end callgrind_annotate on SIGPIPE, a failure to pipefail.
total=$(callgrind_annotate "$work/out" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }')
[ -n "$frames" ] && [ -n "$total" ] || { echo "callgrind gave no figures; see its log:" >&2; cat "$work/log" >&2; exit 1; }
echo "$run: $((total / frames)) instructions per frame ($total over $frames frames)"
[ -z "${CALLGRIND_KEEP:-}" ] || cp "$work/out" "$CALLGRIND_KEEP"
