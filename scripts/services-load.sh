#!/usr/bin/env bash
# Load on a services deployment of this machine (scripts/services-cluster.sh, 3 nodes), and one
# table of what it sustains:
#   - simulated players (build/release/bench/services_players, the game's own services connection)
#     playing whole sessions: sign in, score (with a run bound to the player), unlock, save, board;
#   - the verification queue behind them: the cluster's --verifiers V (default 2) workers, and each
#     report's wait for its verdict (their log's queuedMs) once the queue is empty;
#   - raw request rates with wrk and the Lua scripts of scripts/load/: score posts (at rising
#     connection counts, to find the highest rate without errors), board reads through all nodes
#     and through node 1 alone, saved-game commits;
#   - pgbench running the saved-game commit's own SQL transaction on the same primary, with the
#     same synchronous replication;
#   - a board of --board players (default 1,000,000): a player's rank and the 10 rows around it,
#     through the server, beside the same reads made straight against Redis (redis-benchmark).
#
#   scripts/services-load.sh [--seconds N] [--players N] [--board N] [--verifiers V] [--keep DIR]
#
# --seconds is each measurement's length (default 10), --players the simulated players (default
# 2000). Everything listens on loopback and stops at the end (--keep DIR leaves the deployment
# running in DIR). Prints the table last; exits 1 when a part could not run.
set -Eeuo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib/services-parts.sh"
seconds=10 players=2000 board=1000000 verifiers=2 keep=""
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --players) players=$2; shift 2 ;;
    --board) board=$2; shift 2 ;;
    --verifiers) verifiers=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -E/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "services-load: unknown option $1" >&2; exit 2 ;;
  esac
done
for n in "$seconds" "$players" "$board" "$verifiers"; do [[ $n =~ ^[0-9]+$ ]] || { echo "services-load: options take whole numbers" >&2; exit 2; }; done
[ "$seconds" -ge 1 ] && [ "$seconds" -le 600 ] || { echo "services-load: --seconds 1..600" >&2; exit 2; }

"$root/scripts/setup.sh" >&2
command -v wrk >/dev/null && command -v redis-benchmark >/dev/null || { echo "services-load: wrk and redis-benchmark are needed (scripts/setup.sh)" >&2; exit 1; }
cmake --preset release -S "$root" >/dev/null
cmake --build "$root/build/release" -j "$(nproc)" --target zeltaorvo-server zeltaorvo-verifier zeltaorvo services_players >&2
sim=$root/build/release/bench/services_players

dir=${keep:-$(mktemp -d /tmp/zo-load.XXXXXX)}
chmod 755 "$dir"
cluster() {
  ZO_SERVER_BIN=$root/build/release/src/server/zeltaorvo-server ZO_VERIFIER_BIN=$root/build/release/src/server/zeltaorvo-verifier \
    ZO_GAME_BIN=$root/build/release/src/app/zeltaorvo "$root/scripts/services-cluster.sh" "$@"
}
cleanup() { [ -n "$keep" ] || { cluster down "$dir" >/dev/null 2>&1 || true; rm -rf "$dir"; }; }
trap cleanup EXIT
# Open limits: every request here comes from one address.
export ZO_CLUSTER_SERVER_ARGS="--rate-address 1000000 --rate-account 1000000 --rate-devices 1000000 --threads 32 --db-pool 16"
out=$(cluster up "$dir" --verifiers "$verifiers")
url=$(echo "$out" | sed -n 's/^URL=//p')
ca=$(echo "$out" | sed -n 's/^CA=//p')
. "$dir/cluster.env"
one_url=https://127.0.0.1:$NGINX_ONE_PORT
pw=$dir/secrets/pg-password
results=$dir/results.txt
: >"$results"

echo "== simulated players: $players for ${seconds}s" >&2
"$sim" --url "$url" --ca "$ca" --players "$players" --seconds "$seconds" --threads 32 \
  --log "$dir/acknowledged.log" --tokens-out "$dir/tokens.txt" | sed 's/^OP /SIM /' | tee -a "$results" >&2

if [ "$verifiers" -gt 0 ]; then
  echo "== the verification queue: waiting for the verdicts of the simulated players' runs" >&2
  started=$(date +%s)
  until [ "$(pg_sql "$PG_PRIMARY_PORT" "$pw" -d zeltaorvo -At -c "SELECT count(*) FROM run_jobs")" = 0 ]; do
    [ $(($(date +%s) - started)) -lt 300 ] || { echo "services-load: the queue was not empty within 300 s" >&2; break; }
    sleep 1
  done
  python3 - "$dir"/verifier*/verifier.log <<'PY' | tee -a "$results" >&2
import json, sys
waits = sorted(json.loads(line)["queuedMs"] for path in sys.argv[1:] for line in open(path)
               if '"event":"verdict"' in line)
at = lambda q: waits[min(len(waits) - 1, int(q * len(waits)))] if waits else 0
print(f"QUEUE verdicts {len(waits)} {at(0.5)} {at(0.99)} {waits[-1] if waits else 0}")
PY
fi

wrk_run() { # label script url connections
  ZO_LOAD_DIR=$root/scripts/load ZO_TOKENS=$dir/tokens.txt \
    wrk -t 4 -c "$4" -d "${seconds}s" --timeout 5s -s "$root/scripts/load/$2.lua" "$3" 2>&1 |
    sed -n "s|^ROUTE [a-z_]* |WRK $1 |p" | tee -a "$results" >&2
}
echo "== wrk: score posts at rising connection counts" >&2
for c in 4 16 64; do wrk_run "score_post/c$c" score "$url" "$c"; done
echo "== wrk: board reads through 3 nodes and through node 1 alone" >&2
wrk_run "board_read/3nodes" board "$url" 64
wrk_run "board_read/1node" board "$one_url" 64
echo "== wrk: saved-game commits" >&2
wrk_run "save_commit/3nodes" commit "$url" 32

echo "== pgbench: the commit's transaction on the same primary" >&2
accounts=$(pg_sql "$PG_PRIMARY_PORT" "$pw" -d zeltaorvo -At -c "SELECT count(*) FROM accounts")
cat >"$dir/commit.pgbench" <<'EOF'
\set account random(1, :accounts)
BEGIN;
SELECT 1 FROM accounts WHERE id = :account FOR UPDATE;
SELECT name, version, base_version, data, cover, description, played_ms, modified_ms FROM saved_games WHERE account_id = :account AND name = 'ZELTAORVO_SAVE_FILE' AND role = 'current';
SELECT name, version, base_version, data, cover, description, played_ms, modified_ms FROM saved_games WHERE account_id = :account AND name = 'ZELTAORVO_SAVE_FILE' AND role = 'previous';
INSERT INTO saved_games SELECT account_id, name, 'previous', version, base_version, data, cover, description, played_ms, modified_ms FROM saved_games WHERE account_id = :account AND name = 'ZELTAORVO_SAVE_FILE' AND role = 'current' ON CONFLICT (account_id, name, role) DO UPDATE SET version = excluded.version, base_version = excluded.base_version, data = excluded.data, cover = excluded.cover, description = excluded.description, played_ms = excluded.played_ms, modified_ms = excluded.modified_ms;
INSERT INTO saved_games VALUES (:account, 'ZELTAORVO_SAVE_FILE', 'current', 1, 0, decode(repeat('ab', 1536), 'hex'), '', 'load', 1, 1) ON CONFLICT (account_id, name, role) DO UPDATE SET version = saved_games.version + 1, base_version = excluded.base_version, data = excluded.data, cover = excluded.cover, description = excluded.description, played_ms = excluded.played_ms, modified_ms = excluded.modified_ms;
INSERT INTO idempotent_requests VALUES (:account, 'pgbench-' || :client_id || '-' || random(), 'saved_games.commit', '{}', 0);
COMMIT;
EOF
PGPASSWORD=$(cat "$pw") pgbench -h 127.0.0.1 -p "$PG_PRIMARY_PORT" -U zeltaorvo -n -c 32 -j 4 -T "$seconds" \
  -D accounts="$accounts" -f "$dir/commit.pgbench" zeltaorvo 2>/dev/null |
  sed -n 's/^tps = \([0-9.]*\).*/PGBENCH save_commit \1/p' | tee -a "$results" >&2

echo "== a board of $board players" >&2
seeded=$(pg_sql "$PG_PRIMARY_PORT" "$pw" -d zeltaorvo -At -c "SELECT count(*) FROM accounts WHERE player_id LIKE 'load-%'")
if [ "$seeded" -lt "$board" ]; then
  # Players with a device, a session whose token is derived from the number, and one report each.
  pg_sql "$PG_PRIMARY_PORT" "$pw" -d zeltaorvo <<EOF >/dev/null
BEGIN;
CREATE TEMP TABLE seed AS SELECT g AS n, encode(sha256(('load-' || g)::bytea), 'hex') AS token FROM generate_series(1, $board) g;
INSERT INTO accounts (player_id, display_name, created_ms) SELECT 'load-' || n, 'Load ' || n, 0 FROM seed;
INSERT INTO devices (account_id, signed_in, created_ms) SELECT a.id, true, 0 FROM accounts a WHERE a.player_id LIKE 'load-%';
INSERT INTO sessions (token_hash, device_id, created_ms, last_used_ms, session_id)
  SELECT sha256(convert_to(s.token, 'UTF8')), d.id, 0, (extract(epoch FROM now()) * 1000)::bigint,
    substr(encode(sha256(convert_to('session-' || s.token, 'UTF8')), 'hex'), 1, 16)
  FROM seed s JOIN accounts a ON a.player_id = 'load-' || s.n JOIN devices d ON d.account_id = a.id;
INSERT INTO scores (leaderboard_id, account_id, score, reported_ms)
  SELECT 'CgkIv5m2zoRtEAIQEQ', a.id, (hashtext(a.player_id)::bigint & 4194303), (extract(epoch FROM now()) * 1000)::bigint
  FROM accounts a WHERE a.player_id LIKE 'load-%';
COMMIT;
EOF
fi
# The board among those the rank index keeps (its scores came straight from SQL, not from runs a
# verifier accepted).
pg_sql "$PG_PRIMARY_PORT" "$pw" -d zeltaorvo -c "INSERT INTO leaderboards VALUES ('CgkIv5m2zoRtEAIQEQ') ON CONFLICT DO NOTHING" >/dev/null
# Every tenth seeded player's token, for the board reads.
pg_sql "$PG_PRIMARY_PORT" "$pw" -d zeltaorvo -At -c \
  "SELECT encode(sha256(('load-' || g)::bytea), 'hex') FROM generate_series(1, $board, 10) g" >"$dir/board-tokens.txt"
redis() { redis-cli -p "$REDIS_PORT" -a "$(cat "$dir/secrets/redis-password")" --no-auth-warning "$@"; }
# Found behind: the index is rebuilt from PostgreSQL by the nodes.
redis DEL zo:lb:CgkIv5m2zoRtEAIQEQ:built >/dev/null
started=$(date +%s)
until [ "$(redis EXISTS zo:lb:CgkIv5m2zoRtEAIQEQ:built)" = 1 ]; do
  [ $(($(date +%s) - started)) -lt 600 ] || { echo "services-load: the rank index was not rebuilt within 600 s" >&2; exit 1; }
  sleep 1
done
echo "REBUILD board_index $(($(date +%s) - started))" | tee -a "$results" >&2
ZO_LOAD_DIR=$root/scripts/load ZO_TOKENS=$dir/board-tokens.txt \
  wrk -t 4 -c 32 -d "${seconds}s" --timeout 5s -s "$root/scripts/load/board.lua" "$url" 2>&1 |
  sed -n "s|^ROUTE [a-z_]* |WRK board_read/1M |p" | tee -a "$results" >&2
# The same reads straight against the index: the around script of the server on random players.
# redis-benchmark writes __rand_int__ with leading zeros: the first line reads it as the number.
around="ARGV[1] = tostring(tonumber(ARGV[1]))
$(sed -n '/kAroundScript = R"lua(/,/)lua"/p' "$root/src/server/rank_index.cpp" | sed '1d;$d')"
max_id=$(pg_sql "$PG_PRIMARY_PORT" "$pw" -d zeltaorvo -At -c "SELECT max(id) FROM accounts")
redis-benchmark -p "$REDIS_PORT" -a "$(cat "$dir/secrets/redis-password")" -c 32 -n $((seconds * 20000)) -r "$max_id" -q \
  EVAL "$around" 2 zo:lb:CgkIv5m2zoRtEAIQEQ:all zo:lb:CgkIv5m2zoRtEAIQEQ:all:who __rand_int__ 5 2>/dev/null | tr '\r' '\n' |
  sed -n 's/.*: \([0-9.]*\) requests per second, p50=\([0-9.]*\) msec.*/REDIS board_read\/1M \1 \2/p' | tail -1 | tee -a "$results" >&2
redis-benchmark -p "$REDIS_PORT" -a "$(cat "$dir/secrets/redis-password")" -c 32 -n $((seconds * 20000)) -r "$max_id" \
  EVAL "$around" 2 zo:lb:CgkIv5m2zoRtEAIQEQ:all zo:lb:CgkIv5m2zoRtEAIQEQ:all:who __rand_int__ 5 2>/dev/null | tr '\r' '\n' |
  awk '/Latency by percentile/ {on=1} on && /%/ { gsub(/[%<=]/, " "); if ($1 + 0 >= 99.0 && !done) { print "REDISP99 board_read/1M " $2; done=1 } }' | tee -a "$results" >&2

python3 "$root/scripts/load/table.py" "$results"
