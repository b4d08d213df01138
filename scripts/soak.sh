#!/usr/bin/env bash
# The soak run: the program, built for release, plays game after game through its real screens for
# thirty minutes of game time (or SECONDS) and must keep its memory flat; it prints its figures and
# keeps them, with the log, the record and a screenshot of every screen, in out/soak/.
#
#   scripts/soak.sh [SECONDS]
#
# The environment can change the run (see tests/soak/soak_run.cpp): ZO_SOAK_SHIP_SPEED (default
# here 1: games of about five minutes, which reach the later enemy kinds of wave 11 and on),
# ZO_SOAK_DRAW_EVERY (default 2), ZO_SOAK_OUT (default out/soak); BUILD_DIR is the build folder
# (default build/soak).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-1800}
build=${BUILD_DIR:-build/soak}
scripts/setup.sh
cmake --preset release -B "$build" -DZO_BUILD_TESTS=ON -DZO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target zeltaorvo soak_run
export ZO_SOAK_SECONDS="$seconds"
export ZO_SOAK_SHIP_SPEED="${ZO_SOAK_SHIP_SPEED:-1.0}"
export ZO_SOAK_OUT="${ZO_SOAK_OUT:-$PWD/out/soak}"
"$build/tests/soak/soak_run"
