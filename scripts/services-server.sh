#!/usr/bin/env bash
# A throwaway services server: a PostgreSQL cluster of its own (made with initdb as an unprivileged
# user, `nobody` when run as root, listening on a free loopback port) and zeltaorvo-server on it.
#
#   scripts/services-server.sh up DIR     start both, keeping everything in DIR; the last line
#                                         printed is URL=http://127.0.0.1:PORT
#   scripts/services-server.sh down DIR   stop what `up DIR` started (DIR stays; remove it after)
#   scripts/services-server.sh [run]      start both in a temporary folder, in the foreground;
#                                         Ctrl-C stops both and removes the folder
#
# As root, the cluster belongs to `nobody`, and the folders above DIR are made searchable by others
# (o+x) so that it can reach DIR. ZO_SERVER_BIN names the server program (default: built here with the release preset). The
# server's other settings come from the environment (ZO_SERVER_THREADS=..., see --help).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
  echo "usage: scripts/services-server.sh [run] | up DIR | down DIR" >&2
  exit 2
}

pg_bindir() {
  if [ -n "${ZO_PG_BINDIR:-}" ]; then echo "$ZO_PG_BINDIR"; return; fi
  local best
  best=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  [ -n "$best" ] || { echo "services-server: no PostgreSQL in /usr/lib/postgresql (scripts/setup.sh installs it)" >&2; exit 1; }
  echo "$best"
}

# Runs a command as the user the cluster belongs to.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; else "$@"; fi
}

server_bin() {
  if [ -n "${ZO_SERVER_BIN:-}" ]; then echo "$ZO_SERVER_BIN"; return; fi
  (cd "$root" && cmake --preset release >/dev/null &&
    cmake --build --preset release -j "${ZO_JOBS:-6}" --target zeltaorvo-server >&2)
  echo "$root/build/release/src/server/zeltaorvo-server"
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

up() {
  local dir bin pg port password
  mkdir -p "$1"
  dir="$(cd "$1" && pwd)"
  bin="$(server_bin)"
  pg="$(pg_bindir)"
  mkdir -p "$dir/pg"
  chmod 700 "$dir/pg"
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$dir/pg"
  # As root, the folders above DIR must let the cluster's owner through (search only: o+x).
  if [ "$(id -u)" -eq 0 ]; then
    local up="$dir"
    while [ "$up" != "/" ]; do chmod o+x "$up"; up="$(dirname "$up")"; done
  fi
  if [ ! -f "$dir/pg/data/PG_VERSION" ]; then
    password="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
    (umask 077; echo "$password" > "$dir/pg/pwfile")
    [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$dir/pg/pwfile"
    as_owner "$pg/initdb" -D "$dir/pg/data" -U zo --pwfile="$dir/pg/pwfile" --auth-local=trust \
      --auth-host=scram-sha-256 -E UTF8 --locale=C >"$dir/pg/initdb.log" 2>&1 ||
      { cat "$dir/pg/initdb.log" >&2; exit 1; }
    rm -f "$dir/pg/pwfile"
    port="$(free_port)"
    echo "$port" > "$dir/pg/port"
    (umask 077; echo "postgresql://zo:$password@127.0.0.1:$port/postgres" > "$dir/database-url")
  fi
  port="$(cat "$dir/pg/port")"
  if ! as_owner "$pg/pg_ctl" -D "$dir/pg/data" status >/dev/null 2>&1; then
    as_owner "$pg/pg_ctl" -D "$dir/pg/data" -w -t 30 -l "$dir/pg/server.log" \
      -o "-p $port -k $dir/pg -c listen_addresses=127.0.0.1" start >/dev/null ||
      { tail -20 "$dir/pg/server.log" >&2; exit 1; }
  fi
  rm -f "$dir/server.port"
  "$bin" --database-url-file "$dir/database-url" --port 0 --port-file "$dir/server.port" \
    >>"$dir/server.log" 2>&1 </dev/null &
  echo $! > "$dir/server.pid"
  for _ in $(seq 1 300); do
    [ -s "$dir/server.port" ] && break
    kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || { tail -5 "$dir/server.log" >&2; exit 1; }
    sleep 0.1
  done
  [ -s "$dir/server.port" ] || { echo "services-server: the server did not start" >&2; exit 1; }
  echo "services-server: PostgreSQL on 127.0.0.1:$port, logs in $dir"
  echo "URL=http://127.0.0.1:$(cat "$dir/server.port")"
}

down() {
  local dir pid pg
  dir="$(cd "$1" && pwd)"
  if [ -f "$dir/server.pid" ]; then
    pid="$(cat "$dir/server.pid")"
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid"
      for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
    fi
    rm -f "$dir/server.pid" "$dir/server.port"
  fi
  if [ -f "$dir/pg/data/PG_VERSION" ]; then
    pg="$(pg_bindir)"
    as_owner "$pg/pg_ctl" -D "$dir/pg/data" status >/dev/null 2>&1 &&
      as_owner "$pg/pg_ctl" -D "$dir/pg/data" -w -t 30 -m fast stop >/dev/null
  fi
  return 0
}

case "${1:-run}" in
  up) [ $# -eq 2 ] || usage; up "$2" ;;
  down) [ $# -eq 2 ] || usage; down "$2" ;;
  run)
    [ $# -le 1 ] || usage
    dir="$(mktemp -d "${TMPDIR:-/tmp}/zo-services-XXXXXX")"
    trap 'down "$dir"; rm -rf "$dir"; exit 0' INT TERM
    up "$dir"
    echo "Ctrl-C stops the server and the database."
    while kill -0 "$(cat "$dir/server.pid")" 2>/dev/null; do sleep 1; done
    echo "services-server: the server stopped; see $dir/server.log" >&2
    down "$dir"
    exit 1
    ;;
  *) usage ;;
esac
