#!/usr/bin/env bash
# Screenshots of how the game looks and feels, to look at after a change of content or
# presentation: wave 1, an enemy's explosion, the player's death and the game-over card (opening
# and open, with NEW BEST, and in a second game with the best the first one set), the options
# dialog (opening, open, closing), a ship's price and the question before a purchase, the main
# screen in a wide window (the sky filling the sides), the ship at the edges of the play field: in
# touch mode, and in joystick mode above the on-screen controls (also in a wide window and on a
# phone's safe area), and the way in: the splash held over the main screen and dissolving into it,
# and the loading panel dissolving into a game.
#
#   scripts/screens.sh [OUT]          (default out/screens)
#
# GAME is the program to run (default build/dev/src/app/zeltaorvo, built first when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-out/screens}
game=${GAME:-build/dev/src/app/zeltaorvo}
[ -x "$game" ] || { cmake --preset dev >/dev/null && cmake --build --preset dev --target zeltaorvo; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { "$game" --headless --quiet --seed 1 --screenshot-dir "$out" "$@"; }

run --data-dir "$work/game" --scene endless_scene --scenario scripts/screens/game.txt
# The same game again: its card shows the best that the first one set (game_over_best).
sed -e '/screenshot/{/screenshot game_over$/!d}' -e 's/screenshot game_over$/screenshot game_over_best/' \
    scripts/screens/game.txt >"$work/again.txt"
run --data-dir "$work/game" --scene endless_scene --scenario "$work/again.txt"

# The menus with coins enough for the second ship.
"$game" --data-dir "$work/menus" progress export >"$work/record.json"
sed -i 's/"Coins":0/"Coins":600/' "$work/record.json"
"$game" --data-dir "$work/menus" progress import "$work/record.json" >/dev/null
run --data-dir "$work/menus" --scene main_scene --scenario scripts/screens/menus.txt

run --data-dir "$work/flow" --services offline --scenario scripts/screens/flow.txt

printf 'at 1s screenshot main_wide\nat 1.1s quit\n' >"$work/wide.txt"
run --data-dir "$work/wide" --scene main_scene --window-size 1280,720 --scenario "$work/wide.txt"

# The play field's edges: touch mode, then joystick mode in a phone-shaped, a wide and a tall window
# with a phone's safe area (ads off, so the ship's floor is the controls' band alone).
run --data-dir "$work/touch" --scene endless_scene --ads off --scenario scripts/screens/touch.txt
printf '{"MusicVolume":0.5,"FxVolume":0.5,"ControlMode":0}' >"$work/joystick.json"
"$game" --data-dir "$work/joystick" settings import "$work/joystick.json" >/dev/null
run --data-dir "$work/joystick" --scene endless_scene --ads off --scenario scripts/screens/joystick.txt
for shape in wide:1280,720 phone:540,1170; do
    name=${shape%%:*}
    sed "s/screenshot joystick_/screenshot joystick_${name}_/" scripts/screens/joystick.txt >"$work/$name.txt"
    extra=()
    [ "$name" = phone ] && extra=(--safe-area 0,60,0,90)
    run --data-dir "$work/joystick" --scene endless_scene --ads off --window-size "${shape#*:}" "${extra[@]}" \
        --scenario "$work/$name.txt"
done
ls "$out"
