#!/usr/bin/env bash
# The economy and pace of the early game as a new player meets them: games of a scripted player
# with the starter ship, one per seed, each played until the ship is lost. Prints, per game, the
# wave reached, the coins earned, the score and the seconds played, the second at which each of
# the first waves began, and then how many such games buy each ship of the catalogue.
#
#   scripts/economy.sh [GAMES] [weave|still]
#
# weave (the default): the player only weaves from edge to edge along the bottom (the arrow keys
# held in turn, about 1.5 s each), never aims and never chases a coin. still: the player does not move at all; such a game
# is cut off after 15 minutes. GAME is the program to run (default build/dev/src/app/zeltaorvo,
# built first when missing); ASSETS another assets folder (to compare with an older copy).
set -euo pipefail
cd "$(dirname "$0")/.."
games=${1:-10}
mode=${2:-weave}
game=${GAME:-build/dev/src/app/zeltaorvo}
assets=${ASSETS:-assets}
[ -x "$game" ] || { cmake --preset dev >/dev/null && cmake --build --preset dev --target zeltaorvo; }
work=$(mktemp -d)
[ -z "${KEEP:-}" ] || echo "keeping $work"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
minutes=15

scenario="$work/$mode.txt"
# Hold times vary a little (1.3 to 1.8 s, from a fixed sequence), so that the shots of the weave do
# not fall into the same columns cycle after cycle.
awk -v mode="$mode" -v end=$((minutes * 60)) 'BEGIN {
  srand(1)
  print "# " mode ": " end " s; Return now and then leaves a game that is over"
  t = 1.0
  while (t < end) {
    right = 1.3 + int(rand() * 6) / 10; left = 1.3 + int(rand() * 6) / 10
    if (mode == "weave") printf "at %.2fs key down Right\n", t
    printf "at %.2fs key down Return\nat %.2fs key up Return\n", t + 0.2, t + 0.25
    if (mode == "weave") {
      printf "at %.2fs key up Right\nat %.2fs key down Left\n", t + right, t + right
      printf "at %.2fs key up Left\n", t + right + left
    }
    t += right + left
  }
  printf "at %.2fs quit\n", t
}' >"$scenario"

printf '%-5s %5s %6s %7s %8s  %s\n' seed wave coins score seconds "wave began at (s): 2 3 4 5 6 7 8 9 10"
total=0 finished=0
for seed in $(seq 1 "$games"); do
  stats="$work/stats_$seed.txt"
  "$game" --headless --quiet --seed "$seed" --assets "$assets" --data-dir "$work/data_$seed" \
    --scene endless_scene --scenario "$scenario" --until-scene main_scene --draw-every 600 \
    --stats "$stats" --stats-every 30 >/dev/null
  record=$(grep '^game ' "$stats" | head -1 || true)
  field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }
  if [ -n "$record" ]; then
    wave=$(field wave "$record") coins=$(field coins "$record") score=$(field score "$record")
    seconds=$(field time "$record")
  else  # still alive when the scenario ended
    last=$(grep '^sample ' "$stats" | tail -1)
    wave="$(field wave "$last")+" coins="-" score="-" seconds=$(field time "$last")
  fi
  began=$(awk '/^sample /{for(i=1;i<=NF;i++){split($i,kv,"="); v[kv[1]]=kv[2]} w=v["wave"]+0;
          if (w>seen && w>=2 && w<=10) {for(k=seen+1;k<=w;k++) if(k>=2) printf "%d ", v["time"]; seen=w}}
          BEGIN{seen=1}' "$stats")
  printf '%-5s %5s %6s %7s %8s  %s\n' "$seed" "$wave" "$coins" "$score" "$seconds" "$began"
  if [ "$coins" != "-" ]; then total=$((total + coins)) finished=$((finished + 1)); fi
done
mean=0
[ "$finished" -eq 0 ] || mean=$((total / finished))
echo "mean coins of the $finished games that ended: $mean"
for entry in "$assets"/ships/*.json; do
  value=$(sed -n 's/.*"Value": *\([0-9]*\).*/\1/p' "$entry")
  id=$(sed -n 's/.*"Id": *"\([^"]*\)".*/\1/p' "$entry")
  [ "${value:-0}" -gt 0 ] || continue
  if [ "$mean" -gt 0 ]; then games_needed=$(((value + mean - 1) / mean)); else games_needed="-"; fi
  printf '%-15s %7s coins  %5s games\n' "$id" "$value" "$games_needed"
done | sort -k2 -n
