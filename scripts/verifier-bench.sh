#!/usr/bin/env bash
# The verifier's speed: a game of --minutes M (default 10) flown by the autopilot and recorded by
# the release game, then checked with `zeltaorvo verify` (what zeltaorvo-verifier runs for each
# job) --repeat R times (default 5) on one core (--core C, default 2). Prints the run's length, each
# replay's seconds, and the median as a speed against real time and runs per minute per core. The
# autopilot may lose a game before the minutes are up: the longest game it played is timed.
#
#   scripts/verifier-bench.sh [--minutes M] [--repeat R] [--core C]
#
# Exits 1 when a replay does not accept the run. Nothing leaves this machine; the data folder is
# a temporary one, removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=10 repeat=5 core=2
while [ $# -gt 0 ]; do
  case $1 in
    --minutes) minutes=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -e/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "verifier-bench: unknown option $1" >&2; exit 2 ;;
  esac
done
for n in "$minutes" "$repeat" "$core"; do [[ $n =~ ^[0-9]+$ ]] || { echo "verifier-bench: options take whole numbers" >&2; exit 2; }; done
[ "$minutes" -ge 1 ] && [ "$minutes" -le 60 ] && [ "$repeat" -ge 1 ] && [ "$repeat" -le 50 ] ||
  { echo "verifier-bench: --minutes 1..60, --repeat 1..50" >&2; exit 2; }

cmake --preset release -S "$root" >/dev/null
cmake --build "$root/build/release" -j "${ZO_JOBS:-6}" --target zeltaorvo >&2
game=$root/build/release/src/app/zeltaorvo
dir=$(mktemp -d /tmp/zo-verifier-bench.XXXXXX)
trap 'rm -rf "$dir"' EXIT

echo "== recording a ${minutes}-minute autopilot game" >&2
# The main screen's few seconds before the game begins, and the game itself.
"$game" --data-dir "$dir/data" --headless --quiet --autopilot --seconds $((minutes * 60 + 5)) --draw-every 1000000
# The autopilot may lose a game before its end and start another: the longest run is the one timed.
frames=0
for n in $("$game" --data-dir "$dir/data" runs list | awk '{ print $1 }'); do
  "$game" --data-dir "$dir/data" runs export "$n" "$dir/candidate.zrun"
  length=$(gzip -dc "$dir/candidate.zrun" | awk '$1 == "frames" { n = $2 } END { print n + 0 }')
  if [ "$length" -gt "$frames" ]; then frames=$length; mv "$dir/candidate.zrun" "$dir/run.zrun"; fi
done
[ "$frames" -gt 0 ] || { echo "verifier-bench: the game kept no run" >&2; exit 1; }
bytes=$(stat -c %s "$dir/run.zrun")

times=()
for ((i = 1; i <= repeat; i++)); do
  start=$(date +%s.%N)
  if ! verdict=$(taskset -c "$core" "$game" verify "$dir/run.zrun"); then
    echo "verifier-bench: the replay did not accept the run: $verdict" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
awk -v f="$frames" -v s="$median" -v b="$bytes" -v all="${times[*]}" 'BEGIN {
  game = f / 60
  printf "run: %d frames (%.1f min of game), %d bytes compressed\n", f, game / 60, b
  printf "replays on one core (s): %s\n", all
  printf "VERIFY median %.3f s, %.0fx real time, %.1f runs per minute per core (a 10-minute run: %.2f s)\n",
    s, game / s, 60 / s, s * 600 / game
}'
