#!/usr/bin/env bash
# The program's speed and memory figures, each beside its goal and, where there is one, the floor
# measured in the same run (what the same work costs done the plainest way), as one table:
#
#   scripts/perf.sh [--quick] [--heaptrack]
#
# Everything runs on one core (taskset -c 0; PERF_CPU picks another, for a machine whose core 0
# is busy) from the release preset, which the script builds.
# Times are medians of several runs; the machine may be shared, so compare one table with another
# taken at a quiet moment. --quick plays one minute instead of the ten-minute game; --heaptrack
# also plays the game once more under heaptrack, installing it when it is missing, and prints what
# holds the memory at the heap's peak, grouped by holder (scripts/heap_holders.py).
# BUILD_DIR is the build folder (default build/release).
#
# Figures:
#   first frame        ms from launching the process to the end of its first frame (--frames 1,
#                      the `startup` record of --stats); floor: launching `zeltaorvo --version`
#   start, frame, exit ms from launching `--headless --frames 1` to its exit; floor: the same of
#                      `zeltaorvo --version`
#   start-up peak RSS  the largest resident set of one such run; floor: `zeltaorvo --version`
#   game peak RSS      the largest resident set of a headless autopilot game of ten minutes;
#                      floor: the resident set of `zeltaorvo --version`
#   game frame         mean wall time of a frame of that game, drawn by the software renderer
#                      (the --stats samples in the game)
#   frame copy         draw_bench BM_FrameCopy: one memcpy of a 540 x 960 frame, the floor of
#                      every drawn frame below
#   busy frame         draw_bench BM_DrawFrame; floor: the frame copy
#   wave 55 drawn      game_bench Wave55Drawn/starter_ship (the game's whole frame, drawn
#                      offscreen); floor: the frame copy; allocations a frame
#   10,000 bullets     game_bench StressBullets/10000 (undrawn); floor GridFloor/10000; allocations
#   10,000 drawn       game_bench Bullets10kDrawn; floor: the frame copy; allocations a frame
#   100,000 bullets    game_bench Bullets100k/100000 (undrawn), with the cost of 1,000 bullets more
#                      from 10,000 to 100,000 beside the cost of 1,000 up to 10,000 (linear: equal)
# Windowed start-up and memory beside other games: scripts/window-compare.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
heap=0
for arg in "$@"; do
  case $arg in
    --quick) quick=1 ;;
    --heaptrack) heap=1 ;;
    *) echo "usage: scripts/perf.sh [--quick] [--heaptrack]" >&2; exit 2 ;;
  esac
done
build=${BUILD_DIR:-build/release}
runs=7
seconds=600
[ "$quick" = 1 ] && { runs=3; seconds=60; }

cmake --preset release -B "$build" >/dev/null
cmake --build "$build" -j 6 --target zeltaorvo draw_bench game_bench >/dev/null
game=$build/src/app/zeltaorvo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/cache"
cpu=${PERF_CPU:-0}
one_core() { taskset -c "$cpu" "$@"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Start-up. One run first so that the disk cache (and any cache of ours) is warm.
one_core "$game" --headless --frames 1 --quiet --data-dir "$work/data" >/dev/null
for _ in $(seq "$runs"); do
  start=$EPOCHREALTIME
  one_core "$game" --headless --frames 1 --quiet --data-dir "$work/data" --stats "$work/start.txt" >/dev/null
  awk -v start="$start" '/^startup/ { split($2, f, "="); printf "%.2f\n", (f[2] - start) * 1000 }' "$work/start.txt"
done | median >"$work/first_frame"
for _ in $(seq "$runs"); do
  start=$EPOCHREALTIME
  one_core "$game" --version >/dev/null
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", (b - a) * 1000 }'
done | median >"$work/launch"
for _ in $(seq "$runs"); do
  start=$EPOCHREALTIME
  one_core "$game" --headless --frames 1 --quiet --data-dir "$work/data" >/dev/null
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", (b - a) * 1000 }'
done | median >"$work/whole_run"
/usr/bin/time -f %M -o "$work/version_rss" taskset -c "$cpu" "$game" --version >/dev/null
/usr/bin/time -f %M -o "$work/start_rss" taskset -c "$cpu" "$game" --headless --frames 1 --quiet \
  --data-dir "$work/data" >/dev/null

# The game: a headless autopilot game through the real screens, drawn every frame.
/usr/bin/time -f %M -o "$work/game_rss" taskset -c "$cpu" "$game" --headless --autopilot --seconds "$seconds" --quiet \
  --data-dir "$work/game-data" --stats "$work/game.txt" --stats-every 600 >/dev/null
# Mean of the samples' frame times inside the game, skipping its first ten seconds (warm-up).
awk '/^sample/ && / at=tick / && / scene=endless_scene / {
       for (i = 2; i <= NF; ++i) { split($i, f, "="); v[f[1]] = f[2] }
       if (v["time"] > 10) { sum += v["frame_ms"]; ++n }
     } END { printf "%.3f\n", n ? sum / n : 0 }' "$work/game.txt" >"$work/game_frame"

# Benchmarks, as JSON: a figure by its name and counter.
one_core "$build/bench/draw_bench" --benchmark_filter='^BM_(DrawFrame|FrameCopy)$' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/draw.json" --benchmark_out_format=json >/dev/null 2>&1
one_core "$build/bench/game_bench" --benchmark_filter='/10000/|^Wave55Drawn/starter_ship/|^Bullets10kDrawn/|^Bullets100k/100000/' --benchmark_out="$work/game.json" \
  --benchmark_out_format=json >/dev/null 2>&1

python3 - "$work" <<'EOF'
import json, sys, os
work = sys.argv[1]
def read(name): return float(open(os.path.join(work, name)).read().split()[0])
def bench(file, name, counter=None):
    for b in json.load(open(os.path.join(work, file)))["benchmarks"]:
        if b.get("run_name", b["name"]) == name and b.get("aggregate_name", "median") == "median":
            if counter: return b[counter]
            scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
            return b["real_time"] * scale
    return None
rows = []
def row(figure, value, unit, goal, floor=None, note=""):
    if value is None:  # a benchmark that gave no figure (it says why in its own output)
        rows.append((figure, "none", f"<= {goal:g} {unit}", "-", "-", "NO", "the benchmark gave no figure"))
        return
    ratio = f"{value / floor:.1f}x" if floor else "-"
    met = "yes" if value <= goal else "NO"
    def number(v): return f"{v:.3f}" if abs(v) < 1 else f"{v:.2f}"
    floor_text = f"{number(floor)} {unit}" if floor else "-"
    rows.append((figure, f"{number(value)} {unit}", f"<= {goal:g} {unit}", floor_text, ratio, met, note))
row("first frame (median)", read("first_frame"), "ms", 80, read("launch"))
row("start, frame, exit", read("whole_run"), "ms", 50, read("launch"))
row("start-up peak RSS", read("start_rss") / 1024, "MB", 48, read("version_rss") / 1024)
row("game peak RSS", read("game_rss") / 1024, "MB", 48, read("version_rss") / 1024)
row("game frame, drawn", read("game_frame"), "ms", 0.7)
copy = bench("draw.json", "BM_FrameCopy")
row("floor: frame copy", copy, "ms", 0.1, None, "one memcpy of a 540 x 960 frame")
busy = bench("draw.json", "BM_DrawFrame")
row("busy frame (draw_bench)", busy, "ms", 2, copy)
bullets = [b for b in json.load(open(os.path.join(work, "game.json")))["benchmarks"]]
def stress(prefix, key):
    for b in bullets:
        if b["name"].startswith(prefix + "/") and key in b: return b[key]
def allocs(prefix):
    a = stress(prefix, "allocs_per_frame")
    return f"{a:.2f} allocs/frame" if a is not None else ""
row("wave 55 drawn", stress("Wave55Drawn/starter_ship", "mean_ms"), "ms", 0.25, copy, allocs("Wave55Drawn/starter_ship"))
row("10,000 bullets frame", stress("StressBullets/10000", "mean_ms"), "ms", 1.5, stress("GridFloor/10000", "mean_ms"),
    allocs("StressBullets/10000"))
row("10,000 bullets drawn", stress("Bullets10kDrawn", "mean_ms"), "ms", 3, copy, allocs("Bullets10kDrawn"))
b10, b100 = stress("StressBullets/10000", "mean_ms"), stress("Bullets100k/100000", "mean_ms")
row("100,000 bullets frame", b100, "ms", 8, None,
    f"{(b100 - b10) / 90:.3f} ms per 1k past 10k, {b10 / 10:.3f} up to 10k" if b10 and b100 else "")
widths = [max(len(str(r[i])) for r in rows + [("figure", "measured", "goal", "floor", "ratio", "met", "")]) for i in range(7)]
head = ("figure", "measured", "goal", "floor", "/floor", "met", "")
for r in [head] + rows:
    print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())
EOF

if [ "$heap" = 1 ]; then
  if ! command -v heaptrack >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends heaptrack >/dev/null
  fi
  heaptrack -o "$work/heap" "$game" --headless --autopilot --seconds "$seconds" --quiet --data-dir "$work/heap-data" >/dev/null
  heaptrack_print -f "$work"/heap.*zst --flamegraph-cost-type peak -F "$work/peak.txt" | tail -6
  python3 scripts/heap_holders.py "$work/peak.txt"
fi
