#!/usr/bin/env bash
# A small deployment of the services server on this machine's loopback, in one folder, run as an
# unprivileged user:
#   nginx      terminates TLS (a certificate signed by a CA made here) and balances over the nodes;
#   N nodes    stateless zeltaorvo-server processes;
#   PostgreSQL a primary and a streaming hot standby (pg_basebackup) with synchronous replication,
#              so a commit the game is told of has reached both disks;
#   Redis      the leaderboards' rank index, rebuilt from PostgreSQL when found empty;
#   verifiers  zeltaorvo-verifier processes replaying the reported runs with a copy of the game's
#              program and data kept in DIR/game (its build is the one they can check).
#
#   scripts/services-cluster.sh up DIR [--nodes N] [--verifiers V]
#                                                     (N default 3, V default 1) prints, as its last
#                                                     two lines, URL=https://127.0.0.1:PORT and CA=FILE
#   scripts/services-cluster.sh down DIR              stops everything `up` started
#   scripts/services-cluster.sh status DIR            one line per part: running or not, and where
#   scripts/services-cluster.sh kill DIR PART         SIGKILL of one part: nodeI, verifierI, primary,
#                                                     standby, redis
#   scripts/services-cluster.sh start DIR PART        starts a stopped part again
#   scripts/services-cluster.sh promote DIR           makes the standby the primary (after its loss)
#
# The parts' ports, passwords and pid files are kept in DIR (the passwords in files of mode 0600).
# ZO_SERVER_BIN, ZO_VERIFIER_BIN and ZO_GAME_BIN name the server, the verifier and the game's
# program (default: built for release into build/release).
# The nodes are also reachable without TLS on their own ports (status lists them), for load
# figures that leave nginx out.
set -Eeuo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/services-parts.sh
. "$here/lib/services-parts.sh"

usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 2
}

[ $# -ge 2 ] || usage
command=$1
dir=$2
shift 2
part=""
if [ "$command" = kill ] || [ "$command" = start ]; then
  [ $# -ge 1 ] || usage
  part=$1
  shift
fi
nodes=3
verifiers=1
while [ $# -gt 0 ]; do
  case $1 in
    --nodes) nodes=${2:?--nodes needs a number}; shift 2 ;;
    --verifiers) verifiers=${2:?--verifiers needs a number}; shift 2 ;;
    *) echo "services-cluster: unknown option $1" >&2; exit 2 ;;
  esac
done
[[ $nodes =~ ^[1-9][0-9]?$ ]] || { echo "services-cluster: --nodes takes 1 to 99" >&2; exit 2; }
[[ $verifiers =~ ^[0-9][0-9]?$ ]] || { echo "services-cluster: --verifiers takes 0 to 99" >&2; exit 2; }

state=$dir/cluster.env

server_bin() {
  if [ -n "${ZO_SERVER_BIN:-}" ]; then echo "$ZO_SERVER_BIN"; return; fi
  local root bin
  root=$(cd "$here/.." && pwd)
  bin=$root/build/release/src/server/zeltaorvo-server
  if [ ! -x "$bin" ]; then
    "$root/scripts/setup.sh" >&2
    cmake --preset release -S "$root" >/dev/null
    cmake --build "$root/build/release" -j "$(nproc)" --target zeltaorvo-server >&2
  fi
  echo "$bin"
}

# A release program of this tree (built when missing), or the one the variable names.
release_bin() {
  local variable=$1 target=$2 path=$3
  if [ -n "${!variable:-}" ]; then echo "${!variable}"; return; fi
  local root bin
  root=$(cd "$here/.." && pwd)
  bin=$root/build/release/$path
  if [ ! -x "$bin" ]; then
    "$root/scripts/setup.sh" >&2
    cmake --preset release -S "$root" >/dev/null
    cmake --build "$root/build/release" -j "$(nproc)" --target "$target" >&2
  fi
  echo "$bin"
}

# The verifiers' own copy of the game's program and its data (they run as the parts' user, which
# may not reach the build tree; and a rebuild there must not change the build they check).
copy_game() {
  local game
  game=$(release_bin ZO_GAME_BIN zeltaorvo src/app/zeltaorvo)
  [ -x "$game" ] || { echo "services-cluster: no game program at $game" >&2; return 1; }
  rm -rf "$dir/game"
  mkdir -p "$dir/game"
  cp "$game" "$dir/game/zeltaorvo"
  cp -rL "$(dirname "$game")/assets" "$dir/game/assets"
  "$dir/game/zeltaorvo" build-id >"$dir/game/build-id"
  give_to_parts_user "$dir/game"
}

start_verifier() {
  local i=$1 bin
  bin=$(release_bin ZO_VERIFIER_BIN zeltaorvo-verifier src/server/zeltaorvo-verifier)
  pid_alive "$dir/verifier$i/verifier.pid" && return 0
  mkdir -p "$dir/verifier$i"
  chmod 700 "$dir/verifier$i"
  give_to_parts_user "$dir/verifier$i"
  (trap - ERR; as_parts_user setsid sh -c 'echo $$ >"$0"; exec "$@"' "$dir/verifier$i/verifier.pid" "$bin" \
    --database-url-file "$dir/secrets/database-url" \
    --redis-url-file "$dir/secrets/redis-url" \
    --game "$dir/game/zeltaorvo" --name "verifier$i" --scratch-dir "$dir/verifier$i" ${ZO_CLUSTER_VERIFIER_ARGS:-} \
    || true) >>"$dir/verifier$i/verifier.log" 2>&1 </dev/null &
  local tries
  for ((tries = 0; tries < 300; tries++)); do
    grep -q '"event":"verifying"' "$dir/verifier$i/verifier.log" 2>/dev/null && return 0
    [ $tries -gt 5 ] && ! pid_alive "$dir/verifier$i/verifier.pid" && break
    sleep 0.1
  done
  echo "services-cluster: verifier $i did not start (see $dir/verifier$i/verifier.log)" >&2
  tail -5 "$dir/verifier$i/verifier.log" >&2
  return 1
}

write_nginx_conf() {
  local conf=$dir/nginx/nginx.conf upstreams="" i
  for ((i = 1; i <= nodes; i++)); do
    local port_var=NODE${i}_PORT
    upstreams+="    server 127.0.0.1:${!port_var} max_fails=2 fail_timeout=3s;"$'\n'
  done
  mkdir -p "$dir/nginx/temp"
  cat >"$conf" <<EOF
worker_processes 2;
pid $dir/nginx/nginx.pid;
error_log $dir/nginx/error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $dir/nginx/temp/body;
  proxy_temp_path $dir/nginx/temp/proxy;
  fastcgi_temp_path $dir/nginx/temp/fastcgi;
  uwsgi_temp_path $dir/nginx/temp/uwsgi;
  scgi_temp_path $dir/nginx/temp/scgi;
  client_max_body_size 4m;
  upstream zeltaorvo_nodes {
    least_conn;
$upstreams    keepalive 64;
  }
  # Node 1 alone, for load figures of one node beside those of all of them.
  upstream zeltaorvo_one_node {
    server 127.0.0.1:$NODE1_PORT;
    keepalive 64;
  }
  server {
    listen 127.0.0.1:$NGINX_ONE_PORT ssl;
    ssl_certificate $dir/tls/server.pem;
    ssl_certificate_key $dir/tls/server.key;
    keepalive_requests 100000;
    location / {
      proxy_pass http://zeltaorvo_one_node;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header X-Forwarded-For \$remote_addr;
    }
  }
  server {
    listen 127.0.0.1:$NGINX_PORT ssl;
    ssl_certificate $dir/tls/server.pem;
    ssl_certificate_key $dir/tls/server.key;
    ssl_protocols TLSv1.2 TLSv1.3;
    ssl_session_cache shared:tls:1m;
    keepalive_requests 100000;
    location / {
      proxy_pass http://zeltaorvo_nodes;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header Host \$host;
      # Replaced, never appended: a client cannot pass an address of its choosing through.
      proxy_set_header X-Forwarded-For \$remote_addr;
      proxy_set_header X-Forwarded-Proto https;
      # A node that is down or restarting: the request goes to the next one. Requests that are
      # not idempotent are only retried when the node never got them (nginx's default).
      proxy_next_upstream error timeout http_502;
      proxy_connect_timeout 1s;
      proxy_read_timeout 15s;
    }
  }
}
EOF
}

start_node() {
  local i=$1 bin
  local port_var=NODE${i}_PORT
  bin=$(server_bin)
  pid_alive "$dir/node$i/server.pid" && return 0
  mkdir -p "$dir/node$i"
  give_to_parts_user "$dir/node$i"
  # The server reads its secrets from files; setsid keeps it out of the caller's terminal signals.
  # The waiting subshell drops the ERR trap of `up`: a node that dies later must not take the
  # deployment down with it.
  (trap - ERR; as_parts_user setsid sh -c 'echo $$ >"$0"; exec "$@"' "$dir/node$i/server.pid" "$bin" --listen 127.0.0.1 --port "${!port_var}" \
    --database-url-file "$dir/secrets/database-url" \
    --redis-url-file "$dir/secrets/redis-url" \
    --trusted-proxy 127.0.0.1 ${ZO_CLUSTER_SERVER_ARGS:-} \
    || true) >>"$dir/node$i/server.log" 2>&1 </dev/null &
  local tries
  for ((tries = 0; tries < 300; tries++)); do
    (exec 3<>"/dev/tcp/127.0.0.1/${!port_var}") 2>/dev/null && return 0
    [ $tries -gt 5 ] && ! pid_alive "$dir/node$i/server.pid" && break
    sleep 0.1
  done
  false || { echo "services-cluster: node $i did not start (see $dir/node$i/server.log)" >&2; tail -5 "$dir/node$i/server.log" >&2; return 1; }
}

up() {
  if [ -f "$state" ]; then
    echo "services-cluster: $dir holds a deployment already (down it first)" >&2
    exit 1
  fi
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  state=$dir/cluster.env
  chmod 755 "$dir"
  give_to_parts_user "$dir"
  check_reachable "$dir"
  local bin
  bin=$(server_bin)
  [ -x "$bin" ] || { echo "services-cluster: no server program at $bin" >&2; exit 1; }

  mkdir -p "$dir/secrets" && chmod 700 "$dir/secrets"
  random_secret >"$dir/secrets/pg-password"
  random_secret >"$dir/secrets/redis-password"
  chmod 600 "$dir/secrets"/*
  give_to_parts_user "$dir/secrets"
  # A start that fails half-way stops what it started.
  trap 'echo "services-cluster: up failed; stopping what started" >&2; down >/dev/null 2>&1 || true' ERR
  PG_PRIMARY_PORT=$(free_port)
  PG_STANDBY_PORT=$(free_port)
  REDIS_PORT=$(free_port)
  NGINX_PORT=$(free_port)
  NGINX_ONE_PORT=$(free_port)
  {
    echo "NODES=$nodes"
    echo "VERIFIERS=$verifiers"
    echo "PG_PRIMARY_PORT=$PG_PRIMARY_PORT"
    echo "PG_STANDBY_PORT=$PG_STANDBY_PORT"
    echo "REDIS_PORT=$REDIS_PORT"
    echo "NGINX_PORT=$NGINX_PORT"
    echo "NGINX_ONE_PORT=$NGINX_ONE_PORT"
  } >"$state"
  local i
  for ((i = 1; i <= nodes; i++)); do
    local p
    p=$(free_port)
    eval "NODE${i}_PORT=$p"
    echo "NODE${i}_PORT=$p" >>"$state"
  done

  echo "== PostgreSQL primary on 127.0.0.1:$PG_PRIMARY_PORT" >&2
  pg_make_primary "$dir/pg-primary" "$PG_PRIMARY_PORT" "$dir/secrets/pg-password"
  pg_start "$dir/pg-primary"
  pg_sql "$PG_PRIMARY_PORT" "$dir/secrets/pg-password" -d postgres -c "CREATE DATABASE zeltaorvo"
  echo "== PostgreSQL standby on 127.0.0.1:$PG_STANDBY_PORT" >&2
  pg_make_standby "$dir/pg-standby" "$PG_PRIMARY_PORT" "$PG_STANDBY_PORT" "$dir/secrets/pg-password"
  pg_start "$dir/pg-standby"
  pg_require_standby "$PG_PRIMARY_PORT" "$dir/secrets/pg-password"

  echo "== Redis on 127.0.0.1:$REDIS_PORT" >&2
  redis_start "$dir/redis" "$REDIS_PORT" "$dir/secrets/redis-password"

  # Both database hosts in one address: libpq tries them in turn and keeps the one that takes
  # writes, so after the standby's promotion the nodes' new connections find it by themselves.
  echo "postgresql://zeltaorvo:$(cat "$dir/secrets/pg-password")@127.0.0.1:$PG_PRIMARY_PORT,127.0.0.1:$PG_STANDBY_PORT/zeltaorvo?target_session_attrs=read-write&connect_timeout=2" \
    >"$dir/secrets/database-url"
  echo "redis://:$(cat "$dir/secrets/redis-password")@127.0.0.1:$REDIS_PORT/0" >"$dir/secrets/redis-url"
  chmod 600 "$dir/secrets"/*
  give_to_parts_user "$dir/secrets"

  for ((i = 1; i <= nodes; i++)); do
    echo "== node $i on 127.0.0.1:$(eval echo "\$NODE${i}_PORT")" >&2
    start_node "$i"
  done

  if [ "$verifiers" -gt 0 ]; then
    copy_game
    for ((i = 1; i <= verifiers; i++)); do
      echo "== verifier $i" >&2
      start_verifier "$i"
    done
  fi

  echo "== nginx on 127.0.0.1:$NGINX_PORT" >&2
  make_tls "$dir/tls"
  write_nginx_conf
  give_to_parts_user "$dir/nginx" "$dir/tls"
  as_parts_user nginx -p "$dir/nginx" -c "$dir/nginx/nginx.conf" -e "$dir/nginx/error.log" 
  wait_for_port "$NGINX_PORT" 20 || { echo "services-cluster: nginx did not start (see $dir/nginx/error.log)" >&2; exit 1; }
  trap - ERR
  echo "URL=https://127.0.0.1:$NGINX_PORT"
  echo "CA=$dir/tls/ca.pem"
}

load_state() {
  [ -f "$state" ] || { echo "services-cluster: no deployment in $dir" >&2; exit 1; }
  # shellcheck disable=SC1090
  . "$state"
  nodes=$NODES
  verifiers=${VERIFIERS:-0}
}

down() {
  load_state
  stop_pid_file "$dir/nginx/nginx.pid" 10
  local i
  for ((i = 1; i <= verifiers; i++)); do stop_pid_file "$dir/verifier$i/verifier.pid" 20; done
  for ((i = 1; i <= nodes; i++)); do stop_pid_file "$dir/node$i/server.pid" 20; done
  stop_pid_file "$dir/redis/redis.pid" 10
  pg_stop "$dir/pg-standby" fast
  pg_stop "$dir/pg-primary" fast
  rm -f "$state"
  echo "services-cluster: stopped everything in $dir" >&2
}

part_line() {
  local name=$1 alive=$2 where=$3
  printf '%-12s %-8s %s\n' "$name" "$([ "$alive" = 1 ] && echo running || echo stopped)" "$where"
}

status() {
  load_state
  local i alive
  alive=0; pid_alive "$dir/nginx/nginx.pid" && alive=1
  part_line nginx $alive "https://127.0.0.1:$NGINX_PORT (node 1 alone: https://127.0.0.1:$NGINX_ONE_PORT)"
  for ((i = 1; i <= nodes; i++)); do
    local port_var=NODE${i}_PORT
    alive=0; pid_alive "$dir/node$i/server.pid" && alive=1
    part_line "node$i" $alive "http://127.0.0.1:${!port_var}"
  done
  for ((i = 1; i <= verifiers; i++)); do
    alive=0; pid_alive "$dir/verifier$i/verifier.pid" && alive=1
    part_line "verifier$i" $alive "build $(cat "$dir/game/build-id" 2>/dev/null || echo '?'), log $dir/verifier$i/verifier.log"
  done
  for role in primary standby; do
    local port_var
    port_var=PG_${role^^}_PORT
    alive=0; [ -f "$dir/pg-$role/postmaster.pid" ] && pid_alive "$dir/pg-$role/postmaster.pid" && alive=1
    local mode=""
    if [ $alive = 1 ]; then
      mode=$(pg_sql "${!port_var}" "$dir/secrets/pg-password" -d postgres -At -c "SELECT CASE WHEN pg_is_in_recovery() THEN 'standby' ELSE 'primary' END" 2>/dev/null || echo unreachable)
    fi
    part_line "pg-$role" $alive "127.0.0.1:${!port_var} $mode"
  done
  alive=0; pid_alive "$dir/redis/redis.pid" && alive=1
  part_line redis $alive "127.0.0.1:$REDIS_PORT"
}

part_pid_file() {
  case $1 in
    node[0-9]*) echo "$dir/$1/server.pid" ;;
    verifier[0-9]*) echo "$dir/$1/verifier.pid" ;;
    primary | standby) echo "$dir/pg-$1/postmaster.pid" ;;
    redis) echo "$dir/redis/redis.pid" ;;
    *) echo "services-cluster: no part named $1 (nodeI, verifierI, primary, standby, redis)" >&2; exit 2 ;;
  esac
}

kill_part() {
  load_state
  local file
  file=$(part_pid_file "$part")
  pid_alive "$file" || { echo "services-cluster: $part is not running" >&2; exit 1; }
  kill -KILL "$(head -n1 "$file")"
}

start_part() {
  load_state
  local file
  file=$(part_pid_file "$part")
  if pid_alive "$file"; then echo "services-cluster: $part is running already" >&2; exit 1; fi
  case $part in
    node*) start_node "${part#node}" ;;
    verifier*) start_verifier "${part#verifier}" ;;
    primary | standby) rm -f "$file"; pg_start "$dir/pg-$part" ;;
    redis) rm -f "$file"; as_parts_user redis-server "$dir/redis/redis.conf"; wait_for_port "$REDIS_PORT" 20 ;;
  esac
}

case $command in
  up) up ;;
  down) down ;;
  status) status ;;
  kill) kill_part ;;
  start) start_part ;;
  promote)
    load_state
    as_parts_user "$PG_BIN/pg_ctl" -D "$dir/pg-standby" -w -t 60 promote >/dev/null
    ;;
  *) usage ;;
esac
