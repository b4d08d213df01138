#!/usr/bin/env bash
# Screenshots of the local game-services platform, as two devices of one account: device A plays
# the ./play demo (signs in at the prompt, leaves its first game at 40 s: a cloud save, a score
# and an unlocked achievement, whose toast it pictures), then device B signs in at its own prompt
# and opens the achievements and leaderboard views and the options; device C chooses "Not now"
# and signs in from the options instead. Then the same on a services server (a throwaway PostgreSQL
# and zeltaorvo-server, with fourteen other players): device A signs in and plays, device B joins
# A's account with its link code on the prompt's code entry, and pictures the leaderboard, the
# options and a link code (out/services/server_*.png). Writes out/services/*.png and the state.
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
# ---- The same screens on a services server (--services-url), with other players on it ----
# A throwaway PostgreSQL and zeltaorvo-server on loopback ports, run as an unprivileged user
# (scripts/lib/services-parts.sh), stopped when the script ends.
server_bin=${ZO_SERVER_BIN:-$(dirname "$game")/../server/zeltaorvo-server}
if [ ! -x "$server_bin" ]; then
  echo "services-screenshots: no $server_bin: the server's pictures are skipped" >&2
  echo "Screenshots: $(ls "$out"/*.png | wc -l) in $out/; the platform's state in $out/services.json"
  exit 0
fi
# shellcheck source=lib/services-parts.sh
. scripts/lib/services-parts.sh
remote=$(mktemp -d /tmp/zo-shots-XXXXXX)
chmod 755 "$remote"
give_to_parts_user "$remote"
server_pid=""
stop_remote() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  pg_stop "$remote/pg" || true
  rm -rf "$remote"
  rm -f "$scenario_a"
}
trap stop_remote EXIT
pg_port=$(free_port)
random_secret > "$remote/pg-password"
chmod 600 "$remote/pg-password"
pg_make_primary "$remote/pg" "$pg_port" "$remote/pg-password"
pg_start "$remote/pg"
printf 'postgresql://zeltaorvo:%s@127.0.0.1:%s/postgres\n' "$(cat "$remote/pg-password")" "$pg_port" > "$remote/database-url"
chmod 600 "$remote/database-url"
http_port=$(free_port)
"$server_bin" --database-url-file "$remote/database-url" --port "$http_port" --rate-devices 100000 \
  --rate-address 100000 --rate-account 100000 > "$out/server.log" 2>&1 &
server_pid=$!
wait_for_port "$http_port"
url="http://127.0.0.1:$http_port"
board=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["game_services"]["leaderboard_el_mejor_de_los_mejores"])' \
  assets/config/service_ids.json)
# Fourteen other players, most of them above the devices' account, so that the leaderboard shows
# its top rows and, after a gap, the account's own rank with its neighbours.
python3 - "$url" "$board" <<'PY'
import json, sys, urllib.request
url, board = sys.argv[1], sys.argv[2]
def call(path, body, token=None):
    request = urllib.request.Request(url + path, json.dumps(body).encode(), method="POST",
                                     headers={"Content-Type": "application/json"})
    if token: request.add_header("Authorization", "Bearer " + token)
    return json.load(urllib.request.urlopen(request))
names = ["Nova", "Kestrel", "Mira", "Orion", "Vega", "Juno", "Talon", "Lyra", "Rook", "Sable", "Ash", "Wren",
         "Pip", "Zed"]
for i, name in enumerate(names):
    token = call("/v1/devices", {})["token"]
    call("/v1/profile", {"defaultName": name}, token)
    call("/v1/leaderboards/%s/scores" % board, {"score": 98000 - i * 7000 if i < 12 else 40 - i}, token)
PY
mkdir -p "$out/server_a" "$out/server_b"
"$game" --headless --autopilot --quiet --data-dir "$out/server_a" --services-url "$url" \
  --scenario "$scenario_a" --screenshot-dir "$out" --log "$out/server_a.log"
code=$("$game" --data-dir "$out/server_a" --services-url "$url" services link-code)
{
  echo "# Device B joins device A's account with its link code, then opens the views and the options."
  echo "at 1.45s screenshot server_prompt"
  echo "at 1.5s click prompt_have_code_button"
  echo "at 2s screenshot server_code_entry"
  frame=130
  for ((i = 0; i < 8; i++)); do echo "frame $((frame + 2 * i)) click code_key_${code:i:1}"; done
  echo "at 2.6s screenshot server_code_typed"
  echo "at 2.7s click code_join_button"
  echo "at 4.5s click leaderboard_button"
  echo "at 5.5s screenshot server_leaderboard"
  for ((i = 0; i < 6; i++)); do echo "frame $((335 + 2 * i)) key down Down"; echo "frame $((336 + 2 * i)) key up Down"; done
  echo "at 5.8s screenshot server_leaderboard_own_rank"
  echo "at 5.9s click close_button"
  echo "at 6.5s click options_button"
  echo "at 7.5s screenshot server_options"
  echo "at 7.7s click options_link_code_button"
  echo "at 8.5s screenshot server_link_code"
  echo "at 8.7s quit"
} > "$remote/b.scenario"
"$game" --headless --quiet --data-dir "$out/server_b" --services-url "$url" \
  --scenario "$remote/b.scenario" --screenshot-dir "$out" --log "$out/server_b.log"
"$game" --data-dir "$out/server_b" --services-url "$url" services show > "$out/server.json"
echo "Screenshots: $(ls "$out"/*.png | wc -l) in $out/; the platforms' state in $out/services.json and $out/server.json"
