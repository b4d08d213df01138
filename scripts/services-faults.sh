#!/usr/bin/env bash
# Faults under load on a services deployment of this machine (scripts/services-cluster.sh), each a
# step with a verdict. While simulated players play (build/release/bench/services_players, which
# send a request again with its Idempotency-Key when its answer is lost), one fault at a time:
#   node       SIGKILL of a server node, started again a few seconds later;
#   index      the rank index flushed, then Redis killed and started again empty;
#   unreachable  the database stopped for 20 s: requests must fail fast (503 within 2 s), and
#              service come back by itself once it is back;
#   slow       a slow database: a lock held on the saved games for 5 s;
#   primary    SIGKILL of the PostgreSQL primary, then the standby promoted, the nodes finding it.
# After each, scripts/load/verdicts.py checks the players' log of acknowledged writes against the
# database: every acknowledged score and saved-game version is there and whole, no version went
# back, every unlock is held, and the server's ranks equal PostgreSQL's.
#
#   scripts/services-faults.sh [--seconds N] [--players N] [--only FAULT[,FAULT...]]
#
# --seconds is the load around each fault (default 20), --players the simulated players (default
# 200). Exits 0 only when every verdict holds. Everything listens on loopback and stops at the end.
set -Eeuo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/services-parts.sh"
seconds=20 players=200 only="node,index,unreachable,slow,primary"
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --players) players=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -E/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "services-faults: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ $seconds =~ ^[0-9]+$ ]] && [ "$seconds" -ge 8 ] && [ "$seconds" -le 600 ] || { echo "services-faults: --seconds 8..600" >&2; exit 2; }
[[ $players =~ ^[0-9]+$ ]] && [ "$players" -ge 1 ] || { echo "services-faults: --players takes a whole number" >&2; exit 2; }

"$root/scripts/setup.sh" >&2
cmake --preset release -S "$root" >/dev/null
cmake --build "$root/build/release" -j "$(nproc)" --target zeltaorvo-server services_players >&2
sim=$root/build/release/bench/services_players

dir=$(mktemp -d /tmp/zo-faults.XXXXXX)
chmod 755 "$dir"
cluster() { ZO_SERVER_BIN=$root/build/release/src/server/zeltaorvo-server "$root/scripts/services-cluster.sh" "$@"; }
sim_pid=""
cleanup() {
  [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
  cluster down "$dir" >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT
export ZO_CLUSTER_SERVER_ARGS="--rate-address 1000000 --rate-account 1000000 --rate-devices 1000000"
# The simulated players' runs are no recorded games: the faults need no verifier.
out=$(cluster up "$dir" --verifiers 0)
url=$(echo "$out" | sed -n 's/^URL=//p')
ca=$(echo "$out" | sed -n 's/^CA=//p')
. "$dir/cluster.env"
pw=$dir/secrets/pg-password
failed=()

# A token of a player of this run, for the probes.
probe_token=$(curl -sf --cacert "$ca" -X POST -H 'Content-Type: application/json' -d '{}' "$url/v1/devices" |
  python3 -c 'import json, sys; print(json.load(sys.stdin)["token"])')
curl -sf --cacert "$ca" -X POST -H "Authorization: Bearer $probe_token" -H 'Content-Type: application/json' \
  -d '{"defaultName": "Probe"}' "$url/v1/profile" >/dev/null

probe_player=$(curl -sf --cacert "$ca" -H "Authorization: Bearer $probe_token" "$url/v1/profile" |
  python3 -c 'import json, sys; print(json.load(sys.stdin)["playerId"])')
probe_session=$(curl -sf --cacert "$ca" -H "Authorization: Bearer $probe_token" "$url/v1/device" |
  python3 -c 'import json, sys; print(json.load(sys.stdin)["sessionId"])')

# One score post, with a run bound to the probe's player and a nonce of its own (no recorded
# game: its build is one no verifier holds): "STATUS SECONDS".
probe() {
  local body
  body=$(python3 - "$probe_player" "$probe_session" <<'PY'
import base64, gzip, json, os, sys
header = {"build": "0000000000000000", "version": "0", "seed": "1", "ship": "starter_ship", "score": "1",
          "coins": "0", "waves": "0", "kills": "0", "over": "1", "frames": "1", "account": sys.argv[1],
          "session": sys.argv[2], "nonce": os.urandom(8).hex(), "played": "-", "control": "touch", "keys": "{}",
          "ads": "off", "start": "0", "clock": "0" * 16, "realtime": "0" * 16, "timescale": "3f800000",
          "screen": "540 960", "safe": "00000000 00000000 44070000 44700000"}
text = "zeltaorvo-run 1\n" + "".join(f"{k} {v}\n" for k, v in header.items()) + "\nframe 1 quit\n"
print(json.dumps({"score": 1, "run": base64.b64encode(gzip.compress(text.encode())).decode()}))
PY
)
  curl -s -o /dev/null -w '%{http_code} %{time_total}\n' --max-time 10 --cacert "$ca" -X POST \
    -H "Authorization: Bearer $probe_token" -H 'Content-Type: application/json' -d "$body" \
    "$url/v1/leaderboards/CgkIv5m2zoRtEAIQEQ/scores" || true
}

start_load() { # fault name
  "$sim" --url "$url" --ca "$ca" --players "$players" --seconds "$seconds" --threads 16 \
    --log "$dir/acknowledged-$1.log" >"$dir/sim-$1.txt" 2>&1 &
  sim_pid=$!
}
end_load() {
  wait "$sim_pid" || true
  sim_pid=""
}

verdict() { # fault name, extra verdict (0 holds)
  local name=$1 extra=${2:-0}
  # A fault may make the service busy (503), never fail (500).
  if grep -q '^OP .*[ ,]5[0-9][0-9]=' "$dir/sim-$name.txt" && grep '^OP ' "$dir/sim-$name.txt" | grep -qE '[ ,](50[0124-9]|5[1-9][0-9])='; then
    echo "   the players got answers other than 503 among the 5xx"
    extra=1
  fi
  echo "-- after '$name': $(sed -n 's/^OP \([a-z_]*\) \([0-9]*\) .* \([0-9=,]*\)$/\1 \3/p' "$dir/sim-$name.txt" | tr '\n' ';')"
  if python3 "$root/scripts/load/verdicts.py" "$dir" "$dir"/acknowledged-*.log && [ "$extra" = 0 ]; then
    echo "VERDICT $name: holds"
  else
    echo "VERDICT $name: FAILS"
    failed+=("$name")
  fi
}

third=$((seconds / 3))
for fault in ${only//,/ }; do
  echo "== fault: $fault"
  start_load "$fault"
  sleep "$third"
  extra=0
  case $fault in
    node)
      cluster kill "$dir" node2
      sleep 3
      cluster start "$dir" node2
      ;;
    index)
      redis-cli -p "$REDIS_PORT" -a "$(cat "$dir/secrets/redis-password")" --no-auth-warning FLUSHALL >/dev/null
      sleep 2
      cluster kill "$dir" redis
      sleep 2
      cluster start "$dir" redis
      ;;
    unreachable)
      pg_stop "$dir/pg-primary" fast
      pg_stop "$dir/pg-standby" fast
      away=$(date +%s)
      sleep 2
      read -r status took < <(probe)
      echo "   while the database is away: $status in ${took}s"
      if [ "$status" != 503 ] || ! awk -v t="$took" 'BEGIN { exit !(t < 2) }'; then extra=1; fi
      rest=$((20 - ($(date +%s) - away)))
      [ "$rest" -le 0 ] || sleep "$rest"
      pg_start "$dir/pg-standby"
      pg_start "$dir/pg-primary"
      back=$(date +%s)
      until [ "$(probe | cut -d' ' -f1)" = 202 ]; do
        [ $(($(date +%s) - back)) -lt 30 ] || { echo "   service did not come back within 30 s"; extra=1; break; }
        sleep 0.5
      done
      echo "   service back $(($(date +%s) - back)) s after the database"
      ;;
    slow)
      # A transaction that holds the saved games for 5 s: commits wait behind it, then go on.
      pg_sql "$PG_PRIMARY_PORT" "$pw" -d zeltaorvo -c "BEGIN; LOCK TABLE saved_games IN ACCESS EXCLUSIVE MODE; SELECT pg_sleep(5); COMMIT;" >/dev/null
      ;;
    primary)
      cluster kill "$dir" primary
      sleep 1
      cluster promote "$dir"
      ;;
    *) echo "services-faults: no fault named $fault" >&2; exit 2 ;;
  esac
  end_load
  cluster status "$dir" | sed 's/^/   /'
  verdict "$fault" "$extra"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "services-faults: verdicts that fail: ${failed[*]}"
  exit 1
fi
echo "services-faults: every verdict holds"
