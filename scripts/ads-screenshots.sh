#!/usr/bin/env bash
# Screenshots of the ads as a player sees them, with the ad network's test units (each ad carries
# its "Test Ad" label): the banner on the main screen, the banner in a game with the joystick
# controls above it, and one game over in which the player asks for the rewarded video (the
# dialog with its watch button, the video five seconds in, the game going on after the revive).
# The game-over run leaves the starter ship where it starts (seed 1), so it ends at the same frame
# every time. Writes out/ads/*.png and the logs.
#
#   scripts/ads-screenshots.sh [PROGRAM]      (default build/dev/src/app/zeltaorvo)
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/dev/src/app/zeltaorvo}
out=out/ads
rm -rf "$out"
mkdir -p "$out"
common=(--headless --quiet --ads-test-mode --services offline --seed 1 --screenshot-dir "$out")

printf 'frame 60 screenshot main_screen_banner\nframe 61 quit\n' > "$out/main.scenario"
"$game" "${common[@]}" --data-dir "$out/menu" --scene main_scene --scenario "$out/main.scenario" \
  --log "$out/main.log"

echo '{"MusicVolume":0.5,"FxVolume":0.5,"ControlMode":0}' > "$out/joystick_settings.json"
"$game" --data-dir "$out/joystick" settings import "$out/joystick_settings.json" > /dev/null
printf 'frame 300 screenshot game_banner_joystick\nframe 301 quit\n' > "$out/game.scenario"
"$game" "${common[@]}" --data-dir "$out/joystick" --scene endless_scene --scenario "$out/game.scenario" \
  --log "$out/game.log"

cat > "$out/revive.scenario" <<'SCENARIO'
frame 2020 screenshot game_over_revive_button
frame 2030 click watch_ad_button
frame 2330 screenshot video_countdown
frame 2700 screenshot after_revive
frame 2701 quit
SCENARIO
"$game" "${common[@]}" --data-dir "$out/revive" --scene endless_scene --scenario "$out/revive.scenario" \
  --log "$out/revive.log"
echo "Screenshots: $(ls "$out"/*.png | wc -l) in $out/"
