#!/usr/bin/env bash
# The windowed start-up and memory of the game beside two other 2D shooters packaged by Debian,
# chromium-bsu and kobodl (Kobo Deluxe), under one Xvfb, runs interleaved (game, chromium-bsu,
# kobodl, game, ...) so that a machine whose speed drifts weighs on all three alike:
#
#   scripts/window-compare.sh [RUNS]
#
# Each run starts the program on the Xvfb display with a fresh home folder, waits until its window
# is shown, lets it run three seconds, reads its peak resident set (VmHWM) and ends it (SIGTERM).
# Printed: the medians of RUNS runs (default 5) of
#   window shown   ms from launching the process until its first window is viewable
#   first frame    the game only: ms from launching to the end of its first frame (--stats)
#   peak RSS       MB, the largest resident set of the first three seconds
# and the game's figures divided by each other program's.
# Everything runs on one core (taskset -c 0; PERF_CPU picks another); BUILD_DIR is the build
# folder (default build/release, built when missing). Installs Xvfb, x11-utils, xdotool,
# chromium-bsu and kobodeluxe when they are missing (sudo when not root); nothing else needs them.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: scripts/window-compare.sh [RUNS]" >&2; exit 2; }
build=${BUILD_DIR:-build/release}
cpu=${PERF_CPU:-0}
game=$build/src/app/zeltaorvo
if [ ! -x "$game" ]; then
  cmake --preset release -B "$build" >/dev/null
  cmake --build "$build" -j 6 --target zeltaorvo >/dev/null
fi
missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v xwininfo >/dev/null || missing+=(x11-utils)
command -v xdotool >/dev/null || missing+=(xdotool)
command -v chromium-bsu >/dev/null || [ -x /usr/games/chromium-bsu ] || missing+=(chromium-bsu)
command -v kobodl >/dev/null || [ -x /usr/games/kobodl ] || missing+=(kobodeluxe)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
export PATH=$PATH:/usr/games

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# A display number nobody uses; -displayfd has Xvfb pick and say it.
Xvfb -displayfd 3 -screen 0 1280x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

# run NAME COMMAND...: one run; appends "shown_ms peak_kb first_frame_ms" to $work/NAME.
run() {
  local name=$1
  shift
  local home="$work/home-$name"
  rm -rf "$home"
  mkdir -p "$home"
  local start=$EPOCHREALTIME
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local XDG_CACHE_HOME=$home/.cache \
    taskset -c "$cpu" "$@" >"$work/$name.out" 2>&1 &
  local pid=$! shown=""
  # Up to 20 s for the window, looked for every few milliseconds.
  for _ in $(seq 2000); do
    if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
      shown=$EPOCHREALTIME
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  sleep 3
  local peak
  peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local first=-1
  if [ -f "$home/stats.txt" ]; then
    first=$(awk -v s="$start" '/^startup/ { split($2, f, "="); printf "%.2f", (f[2] - s) * 1000 }' "$home/stats.txt")
  fi
  if [ -z "$shown" ]; then
    echo "$name: no window shown (see below)" >&2
    tail -5 "$work/$name.out" >&2
    echo "-1 $peak ${first:--1}" >>"$work/$name"
    return
  fi
  awk -v a="$start" -v b="$shown" -v p="$peak" -v f="${first:--1}" 'BEGIN { printf "%.2f %d %s\n", (b - a) * 1000, p, f }' \
    >>"$work/$name"
}

for i in $(seq "$runs"); do
  run zeltaorvo "$game" --quiet --data-dir "$work/home-zeltaorvo/data" --stats "$work/home-zeltaorvo/stats.txt"
  run chromium-bsu chromium-bsu
  run kobodl kobodl
  echo "run $i of $runs done" >&2
done

python3 - "$work" <<'EOF'
import os, statistics, sys
work = sys.argv[1]
def column(name, i):
    values = [float(line.split()[i]) for line in open(os.path.join(work, name)) if line.strip()]
    values = [v for v in values if v >= 0]
    return statistics.median(values) if values else None
names = ["zeltaorvo", "chromium-bsu", "kobodl"]
figures = {n: (column(n, 0), column(n, 1), column(n, 2)) for n in names}
def text(v, unit): return "-" if v is None else f"{v:.1f} {unit}"
print(f"{'program':14} {'window shown':>14} {'first frame':>13} {'peak RSS':>10}")
for n in names:
    shown, peak, first = figures[n]
    print(f"{n:14} {text(shown, 'ms'):>14} {text(first if n == 'zeltaorvo' else None, 'ms'):>13} "
          f"{text(peak / 1024 if peak else None, 'MB'):>10}")
zo = figures["zeltaorvo"]
for n in names[1:]:
    other = figures[n]
    ratios = []
    for label, a, b in (("window shown", zo[0], other[0]), ("peak RSS", zo[1], other[1])):
        ratios.append(f"{label} {a / b:.2f}x" if a and b else f"{label} -")
    print(f"zeltaorvo / {n}: " + ", ".join(ratios))
EOF
