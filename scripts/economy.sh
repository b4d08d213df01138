#!/usr/bin/env bash
# The economy and pace of the early game as a new player meets them: games of a scripted player
# with the starter ship, one per seed, each played until the ship is lost. Prints, per game, the
# wave reached, the coins earned, the score and the seconds played, the longest wave (seconds from
# its start to the next wave's, or to the end of the game), the second at which each of the first
# waves began, and then the median game and how many mean games buy each ship of the catalogue.
#
#   scripts/economy.sh [GAMES] [weave|careless|idle|still]
#
# weave (the default): the player only weaves from edge to edge along the bottom (the arrow keys
# held in turn, about 1.5 s each), never aims and never chases a coin. careless: random short
# moves left and right (a key held 0.1 to 0.5 s, now and then, a new draw per game), never aiming
# and never chasing a coin. idle: the ship moves to a spot of its own per game (from the far left
# to the far right) and stays there. still: the ship stays where it starts. Idle and still games
# are cut off after 15 minutes. GAME is the program to run (default build/dev/src/app/zeltaorvo,
# built first when missing); ASSETS another assets folder (to compare with an older copy).
set -euo pipefail
cd "$(dirname "$0")/.."
games=${1:-10}
mode=${2:-weave}
case "$mode" in weave | careless | idle | still) ;; *) echo "unknown player: $mode" >&2; exit 2 ;; esac
game=${GAME:-build/dev/src/app/zeltaorvo}
assets=${ASSETS:-assets}
[ -x "$game" ] || { cmake --preset dev >/dev/null && cmake --build --preset dev --target zeltaorvo; }
work=$(mktemp -d)
[ -z "${KEEP:-}" ] || echo "keeping $work"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
minutes=15

# The scenario of one game: `seed` varies the careless player's moves and the idle player's spot.
write_scenario() {
  awk -v mode="$mode" -v seed="$1" -v end=$((minutes * 60)) 'BEGIN {
    print "# " mode ": " end " s; Return now and then leaves a game that is over"
    if (mode == "weave") {
      # Hold times vary a little (1.3 to 1.8 s, from a fixed sequence), so that the shots of the
      # weave do not fall into the same columns cycle after cycle.
      srand(1)
      t = 1.0
      while (t < end) {
        right = 1.3 + int(rand() * 6) / 10; left = 1.3 + int(rand() * 6) / 10
        printf "at %.2fs key down Right\n", t
        printf "at %.2fs key down Return\nat %.2fs key up Return\n", t + 0.2, t + 0.25
        printf "at %.2fs key up Right\nat %.2fs key down Left\n", t + right, t + right
        printf "at %.2fs key up Left\n", t + right + left
        t += right + left
      }
    } else if (mode == "careless") {
      srand(seed)
      t = 1.0
      while (t < end) {
        hold = 0.1 + int(rand() * 5) / 10
        key = rand() < 0.5 ? "Left" : "Right"
        printf "at %.2fs key down %s\nat %.2fs key up %s\n", t, key, t + hold, key
        if (rand() < 0.3) printf "at %.2fs key down Return\nat %.2fs key up Return\n", t + hold + 0.05, t + hold + 0.1
        t += hold + 0.3 + int(rand() * 12) / 10
      }
    } else {
      if (mode == "idle") {
        # Spots across the bottom of the field, in world units from the middle (the ship flies 6
        # units a second): one per game, in turn.
        split("-2.6 1.3 0 -1.3 2.6 -0.6 0.6 -2 2", spots, " ")
        x = spots[(seed - 1) % 9 + 1]
        if (x != 0) {
          key = x < 0 ? "Left" : "Right"
          printf "at 0.50s key down %s\nat %.2fs key up %s\n", key, 0.5 + (x < 0 ? -x : x) / 6, key
        }
      }
      for (t = 5; t < end; t += 5) printf "at %.2fs key down Return\nat %.2fs key up Return\n", t, t + 0.05
    }
    printf "at %.2fs quit\n", end + 5
  }' >"$2"
}

printf '%-5s %5s %6s %7s %8s %8s  %s\n' seed wave coins score seconds longest "wave began at (s): 2 3 4 5 6 7 8 9 10"
total=0 finished=0
: >"$work/games.txt"
for seed in $(seq 1 "$games"); do
  stats="$work/stats_$seed.txt" scenario="$work/scenario_$seed.txt"
  write_scenario "$seed" "$scenario"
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
  # Wave starts from the samples (every half second) up to the end of the first game.
  read -r longest began < <(awk -v end="$seconds" '/^sample /{for(i=1;i<=NF;i++){split($i,kv,"="); v[kv[1]]=kv[2]}
          w=v["wave"]+0; if (v["time"] > end + 0) next
          if (w>seen) {for(k=seen+1;k<=w;k++) start[k]=v["time"]; seen=w}}
          END {longest=0; for(k=1;k<=seen;k++){stop=(k<seen)?start[k+1]:end; if (stop-start[k]>longest) longest=stop-start[k]}
               out=""; for(k=2;k<=10&&k<=seen;k++) out=out sprintf("%d ", start[k]); printf "%.1f %s\n", longest, out}
          BEGIN{seen=0}' "$stats")
  printf '%-5s %5s %6s %7s %8s %8s  %s\n' "$seed" "$wave" "$coins" "$score" "$seconds" "$longest" "$began"
  echo "${wave%+} ${coins} ${longest}" >>"$work/games.txt"
  if [ "$coins" != "-" ]; then total=$((total + coins)) finished=$((finished + 1)); fi
done
sort -n -k1 "$work/games.txt" | awk '{w[NR]=$1} END {printf "median wave: %s\n", w[int((NR+1)/2)]}'
grep -v ' - ' "$work/games.txt" | sort -n -k2 | awk '{c[NR]=$2} END {if (NR) printf "median coins: %s\n", c[int((NR+1)/2)]}'
sort -n -k3 "$work/games.txt" | tail -1 | awk '{printf "longest wave of all games: %s s\n", $3}'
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
