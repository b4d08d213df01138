#!/usr/bin/env bash
# The store under SIGKILL: the program, built for release, is killed again and again while it plays
# and saves, and while a record is imported; after every kill the store must pass SQLite's
# integrity check, `progress export` must give a valid record, and no lifetime total (Score,
# TotalWaves, TotalCoins, EnemiesKilled) may have gone backwards. It prints its figures.
#
#   scripts/stress.sh [CYCLES]          (default 10000; ./test runs 50)
#
# Each cycle is one of three kills, in turn:
#   random  the game (a fragile starter ship that the autopilot loses within seconds, so games end
#           and save often) is killed at a random moment of its first two seconds;
#   save    the game is killed just after a save starts: when its log shows "SaveToDisk:", after a
#           random 0-3 ms;
#   import  `progress import` of the last exported record with more coins (so the next games can
#           buy ships) is killed at a random moment of its first 50 ms.
# The cycles run in STRESS_JOBS workers (default 4), each on its own data folder. BUILD_DIR is the
# release build folder (default build/stress; STRESS_PROGRAM names a program to use instead),
# STRESS_OUT where the data folders and logs go (default out/stress).
set -euo pipefail
cd "$(dirname "$0")/.."
cycles=${1:-10000}
jobs=${STRESS_JOBS:-4}
out=${STRESS_OUT:-$PWD/out/stress}
program=${STRESS_PROGRAM:-}
if [ -z "$program" ]; then
  build=${BUILD_DIR:-build/stress}
  scripts/setup.sh
  # Warnings stay warnings here: a new compiler's false alarm must not stop a reliability run.
  cmake --preset release -B "$build" -DZO_BUILD_TESTS=OFF -DZO_BUILD_BENCH=OFF -DZO_WERROR=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target zeltaorvo >/dev/null
  program=$PWD/$build/src/app/zeltaorvo
fi
command -v sqlite3 >/dev/null || { echo "stress: sqlite3 is needed (scripts/setup.sh installs it)"; exit 1; }
rm -rf "$out" && mkdir -p "$out"

# The assets with a starter ship that one hit destroys and that dodges slowly.
assets=$out/assets
mkdir -p "$assets/templates"
for entry in assets/*; do [ "$(basename "$entry")" = templates ] || ln -s "$PWD/$entry" "$assets/"; done
for entry in assets/templates/*; do ln -s "$PWD/$entry" "$assets/templates/"; done
rm "$assets/templates/starter_ship.json"
python3 - "$PWD/assets/templates/starter_ship.json" "$assets/templates/starter_ship.json" <<'EOF'
import json, sys
ship = json.load(open(sys.argv[1]))
for c in ship["components"]:
    if c.get("type") == "Player":
        c.update({"Health": 1, "MaxHealth": 1, "Speed": 0.5})
json.dump(ship, open(sys.argv[2], "w"), indent=2)
EOF

# One worker: its share of the cycles on its own folder. Prints "cycles random save import" at the
# end; exits non-zero (with the reason on stderr) at the first check that fails.
worker() {
  local id=$1 count=$2
  local dir=$out/w$id data=$out/w$id/data
  mkdir -p "$dir"
  local last="" kind random=0 save=0 import=0 saves=0 i
  RANDOM=$((id * 7919 + 17))
  for ((i = 0; i < count; ++i)); do
    kind=$(((i + id) % 3))
    case $kind in
      0 | 1)
        rm -f "$dir/run.log"
        "$program" --headless --autopilot --quiet --draw-every 1000000 --assets "$assets" --data-dir "$data" \
          --seed $((RANDOM + i)) --log "$dir/run.log" --seconds 100000 >/dev/null 2>&1 &
        local pid=$!
        if [ $kind = 0 ]; then
          sleep "$((RANDOM % 2)).$(printf '%03d' $((RANDOM % 1000)))"
          random=$((random + 1))
        else
          # Until the log shows a save starting (or 5 s, when the game never got that far).
          local waited=0
          until grep -q "SaveToDisk:" "$dir/run.log" 2>/dev/null || [ $waited -ge 500 ]; do
            sleep 0.01
            waited=$((waited + 1))
          done
          sleep "0.00$((RANDOM % 4))"
          save=$((save + 1))
          [ $waited -lt 500 ] && saves=$((saves + 1))
        fi
        kill -KILL $pid 2>/dev/null || true
        wait $pid 2>/dev/null || true
        ;;
      2)
        if [ -n "$last" ]; then
          # The last record with coins to spend and only the starter ship, so that buying goes on.
          python3 - "$last" "$dir/import.json" <<'EOF'
import json, sys
record = json.loads(open(sys.argv[1]).read())
record["Coins"] = max(record["Coins"], 0) + 50000
record["Ships"] = [s for s in record["Ships"] if s.get("Id") == "starter_ship"]
record.pop("CurrentShip", None)
open(sys.argv[2], "w").write(json.dumps(record))
EOF
          "$program" --data-dir "$data" progress import "$dir/import.json" >/dev/null 2>&1 &
          local pid=$!
          sleep "0.0$((RANDOM % 5))$((RANDOM % 10))"
          kill -KILL $pid 2>/dev/null || true
          wait $pid 2>/dev/null || true
        fi
        import=$((import + 1))
        ;;
    esac
    # The checks after every kill.
    if [ -f "$data/keyvalues.sqlite3" ]; then
      local check
      check=$(sqlite3 "$data/keyvalues.sqlite3" "PRAGMA integrity_check" 2>&1)
      [ "$check" = ok ] || { echo "stress: worker $id cycle $i: integrity check: $check" >&2; return 1; }
    fi
    local exported
    exported=$("$program" --data-dir "$data" progress export 2>"$dir/export.err") ||
      { echo "stress: worker $id cycle $i: export failed: $(cat "$dir/export.err")" >&2; return 1; }
    printf '%s\n' "$exported" >"$dir/now.json"
    if [ -n "$last" ]; then
      python3 - "$last" "$dir/now.json" <<'EOF' || { echo "stress: worker $id cycle $i: a total went backwards" >&2; return 1; }
import json, sys
before, now = (json.loads(open(p).read()) for p in sys.argv[1:3])
for key in ("Score", "TotalWaves", "TotalCoins", "EnemiesKilled"):
    if now[key] < before[key]:
        print(f"{key}: {before[key]} -> {now[key]}", file=sys.stderr)
        sys.exit(1)
EOF
    fi
    cp "$dir/now.json" "$dir/last.json"
    last=$dir/last.json
  done
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print(r["Score"], r["TotalWaves"], r["ShipCount"])' \
    "$last" >"$dir/totals"
  echo "$count $random $save $import $saves" >"$dir/figures"
}

start=$(date +%s)
pids=()
for ((w = 0; w < jobs; ++w)); do
  share=$((cycles / jobs + (w < cycles % jobs ? 1 : 0)))
  worker "$w" "$share" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
elapsed=$(($(date +%s) - start))
[ $failed = 0 ] || { echo "stress: FAILED"; exit 1; }

total=0 random=0 save=0 import=0 saves=0 score=0 waves=0
for ((w = 0; w < jobs; ++w)); do
  read -r c r s i v <"$out/w$w/figures"
  read -r sc wa _ <"$out/w$w/totals"
  total=$((total + c)) random=$((random + r)) save=$((save + s)) import=$((import + i)) saves=$((saves + v))
  score=$((score + sc)) waves=$((waves + wa))
done
echo "stress: $total kills passed in ${elapsed} s ($jobs workers): $random at random moments, $save just after" \
  "a save started ($saves of them during a save seen in the log), $import during an import"
echo "stress: after every kill the store passed the integrity check, export gave a valid record and no" \
  "lifetime total went backwards; the records hold a score of $score over $waves waves in all"
