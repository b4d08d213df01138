#!/usr/bin/env bash
# Plays the web build (scripts/web-build.sh) in headless Chromium: serves build/web/ on
# 127.0.0.1, signs in at the game-services prompt, waits for the main screen, clicks PLAY, plays
# with a finger, pauses, hides the page and leaves the game, reloads the page and checks that the
# record and the signed-in device are still there, lets the autopilot play with each of SDL's
# renderers, and fails on any error in the page's console. Screenshots and the
# page's log go to out/web-check/.
#
#     scripts/web-check.sh [--seconds S]     # S seconds of each game (default 6)
#
# Chromium is found on PATH, or named by ZO_CHROMIUM.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh
[ -n "${ZO_CHROMIUM:-}" ] || command -v chromium >/dev/null || install_packages chromium chromium-sandbox
command -v node >/dev/null || install_packages nodejs
[ -f build/web/zeltaorvo.wasm ] || { echo "web-check: no build/web/zeltaorvo.wasm: run scripts/web-build.sh first" >&2; exit 1; }
exec node scripts/web/check.mjs "$@"
