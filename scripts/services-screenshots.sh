#!/usr/bin/env bash
# Screenshots of the local game-services platform, as two devices of one account: device A plays
# the ./play demo (signs in at the prompt, leaves its first game at 40 s: a cloud save, a score
# and an unlocked achievement, whose toast it pictures), then device B signs in at its own prompt
# and opens the achievements and leaderboard views and the options; device C chooses "Not now"
# and signs in from the options instead. Writes out/services/*.png and the platform's state.
#
#   scripts/services-screenshots.sh [PROGRAM]      (default build/dev/src/app/zeltaorvo)
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/dev/src/app/zeltaorvo}
out=out/services
rm -rf "$out"
mkdir -p "$out"
scenario_a=$(mktemp)
trap 'rm -f "$scenario_a"' EXIT
cat scripts/demo.scenario > "$scenario_a"
printf 'at 40.6s screenshot toast\nat 42s quit\n' >> "$scenario_a"
"$game" --headless --autopilot --quiet --data-dir "$out/device_a" --services-dir "$out/platform" \
  --scenario "$scenario_a" --screenshot-dir "$out" --log "$out/device_a.log"
"$game" --headless --quiet --data-dir "$out/device_b" --services-dir "$out/platform" \
  --scenario scripts/services_views.scenario --screenshot-dir "$out" --log "$out/device_b.log"
"$game" --headless --quiet --data-dir "$out/device_c" --services-dir "$out/platform" \
  --scenario scripts/services_options.scenario --screenshot-dir "$out" --log "$out/device_c.log"
"$game" --services-dir "$out/platform" services show > "$out/services.json"
echo "Screenshots: $(ls "$out"/*.png | wc -l) in $out/; the platform's state in $out/services.json"
