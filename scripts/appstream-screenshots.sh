#!/usr/bin/env bash
# Makes the screenshots that the AppStream metadata (dist/linux/org.zeltaorvo.ZeltaOrvo.metainfo.xml)
# shows in software centres, with the game itself: the main screen and a game under way, at the
# phone-shaped 540 x 960 the game is made for, signed out and without ads.
#
#     scripts/appstream-screenshots.sh      # writes dist/linux/screenshots/{main,game}.png
#
# GAME is the program to run (default build/dev/src/app/zeltaorvo, built first when missing). The
# files are committed; the project's site serves them at the metadata's screenshot addresses.
set -euo pipefail
cd "$(dirname "$0")/.."
game=${GAME:-build/dev/src/app/zeltaorvo}
[ -x "$game" ] || { cmake --preset dev >/dev/null && cmake --build --preset dev --target zeltaorvo; }
out=dist/linux/screenshots
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { "$game" --headless --quiet --seed 3 --services offline --ads off --data-dir "$work/data" "$@"; }
run --scene main_scene --frames 240 --screenshot-every 240 --screenshot-dir "$work/main"
run --scene endless_scene --autopilot --frames 1500 --screenshot-every 1500 --screenshot-dir "$work/game"
cp "$work/main/frame_240.png" "$out/main.png"
cp "$work/game/frame_1500.png" "$out/game.png"
ls -l "$out"
