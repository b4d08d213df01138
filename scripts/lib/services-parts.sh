# Shell helpers for starting the services' standard parts (PostgreSQL, Redis, nginx) in a folder,
# as an unprivileged user, on loopback ports. Sourced by scripts/services-cluster.sh and the
# scripts that drive it; not a program of its own.
#
# As root, every part runs as `nobody` (PostgreSQL refuses to run as root, and a throwaway
# deployment has no business with root's rights); as anyone else, as that user.

PG_BIN=${PG_BIN:-/usr/lib/postgresql/15/bin}

# Runs a command as the parts' user.
as_parts_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- env PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"
  else
    "$@"
  fi
}

# Gives a folder (and what is in it) to the parts' user.
give_to_parts_user() {
  if [ "$(id -u)" -eq 0 ]; then chown -R nobody:nogroup "$@"; fi
}

# Fails unless the parts' user can reach a folder (as root: every folder above it must let
# others through).
check_reachable() {
  local dir=$1
  if ! as_parts_user test -x "$dir"; then
    echo "$(basename "$0"): $dir cannot be reached by the unprivileged user that runs the parts; use a folder under /tmp" >&2
    return 1
  fi
}

# Prints a TCP port on 127.0.0.1 that nothing listens on now.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

# Prints 32 random bytes as hex: a password made for one deployment, never a built-in one.
random_secret() {
  od -An -tx1 -N32 /dev/urandom | tr -d ' \n'
}

# Waits until a TCP port on 127.0.0.1 accepts connections, at most $2 seconds.
wait_for_port() {
  local port=$1 seconds=${2:-30} i
  for ((i = 0; i < seconds * 10; i++)); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Reads the pid in a pid file and tells whether that process is alive.
pid_alive() {
  local file=$1
  [ -s "$file" ] && kill -0 "$(head -n1 "$file")" 2>/dev/null
}

# Stops the process of a pid file: SIGTERM, then SIGKILL after $2 seconds.
stop_pid_file() {
  local file=$1 seconds=${2:-10} pid i
  [ -s "$file" ] || return 0
  pid=$(head -n1 "$file")
  kill "$pid" 2>/dev/null || { rm -f "$file"; return 0; }
  for ((i = 0; i < seconds * 10; i++)); do
    kill -0 "$pid" 2>/dev/null || { rm -f "$file"; return 0; }
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  rm -f "$file"
}

# ---- PostgreSQL ----

# Makes a primary in $1 on port $2 with a superuser "zeltaorvo" whose password is in the file $3.
# Synchronous replication is turned on by pg_require_standby once the standby streams.
pg_make_primary() {
  local data=$1 port=$2 pwfile=$3
  mkdir -p "$data" && give_to_parts_user "$data" "$pwfile"
  as_parts_user "$PG_BIN/initdb" -D "$data" -U zeltaorvo --pwfile="$pwfile" --auth=scram-sha-256 \
    -E UTF8 --locale=C.UTF-8 >"$data.initdb.log" 2>&1 || { cat "$data.initdb.log" >&2; return 1; }
  cat >>"$data/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = ''
wal_level = replica
max_wal_senders = 8
max_replication_slots = 4
hot_standby = on
max_connections = 200
shared_buffers = 128MB
wal_keep_size = 256MB
log_destination = 'stderr'
logging_collector = off
EOF
  cat >"$data/pg_hba.conf" <<EOF
host all all 127.0.0.1/32 scram-sha-256
host replication all 127.0.0.1/32 scram-sha-256
EOF
}

# Makes a hot standby of the primary on port $2 in $1, streaming as "standby1".
pg_make_standby() {
  local data=$1 primary_port=$2 port=$3 pwfile=$4
  mkdir -p "$data" && chmod 700 "$data" && give_to_parts_user "$data"
  as_parts_user env PGPASSWORD="$(cat "$pwfile")" "$PG_BIN/pg_basebackup" -h 127.0.0.1 -p "$primary_port" \
    -U zeltaorvo -D "$data" -R -X stream -c fast >"$data.basebackup.log" 2>&1 ||
    { cat "$data.basebackup.log" >&2; return 1; }
  # The standby's own settings: its port, its name to the primary, and no synchronous standby of
  # its own, so that once promoted it takes writes alone until a new standby joins.
  cat >>"$data/postgresql.auto.conf" <<EOF
port = $port
synchronous_standby_names = ''
primary_conninfo = 'host=127.0.0.1 port=$primary_port user=zeltaorvo password=$(cat "$pwfile") application_name=standby1'
EOF
}

# From now on a commit on the primary on port $1 returns once the standby "standby1" has it on disk:
# a saved game the game is told of survives the loss of the primary.
pg_require_standby() {
  local port=$1 pwfile=$2
  pg_sql "$port" "$pwfile" -d postgres -c "ALTER SYSTEM SET synchronous_standby_names = 'standby1'" \
    -c "ALTER SYSTEM SET synchronous_commit = 'on'" -c "SELECT pg_reload_conf()" >/dev/null
}

pg_start() {
  local data=$1
  as_parts_user "$PG_BIN/pg_ctl" -D "$data" -l "$data.log" -w -t 60 start >/dev/null
}

pg_stop() {
  local data=$1 mode=${2:-fast}
  [ -f "$data/postmaster.pid" ] || return 0
  as_parts_user "$PG_BIN/pg_ctl" -D "$data" -m "$mode" -w -t 60 stop >/dev/null 2>&1 || true
}

# Runs psql against a database on port $1 with the password file $2.
pg_sql() {
  local port=$1 pwfile=$2
  shift 2
  PGPASSWORD="$(cat "$pwfile")" psql -h 127.0.0.1 -p "$port" -U zeltaorvo -X -q -v ON_ERROR_STOP=1 "$@"
}

# ---- Redis ----

# Starts Redis in $1 on port $2 with the password in file $3. No persistence: the rank index is
# rebuilt from PostgreSQL whenever it is found empty.
redis_start() {
  local dir=$1 port=$2 pwfile=$3
  mkdir -p "$dir"
  cat >"$dir/redis.conf" <<EOF
bind 127.0.0.1
port $port
protected-mode yes
requirepass $(cat "$pwfile")
save ""
appendonly no
dir $dir
pidfile $dir/redis.pid
logfile $dir/redis.log
daemonize yes
EOF
  chmod 600 "$dir/redis.conf"
  give_to_parts_user "$dir"
  as_parts_user redis-server "$dir/redis.conf"
  wait_for_port "$port" 20
}

# ---- TLS ----

# Makes a private CA and a certificate for 127.0.0.1 and localhost signed by it, in $1.
make_tls() {
  local dir=$1
  mkdir -p "$dir"
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Zelta Orvo test CA" \
    -keyout "$dir/ca.key" -out "$dir/ca.pem" >/dev/null 2>&1
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
    -keyout "$dir/server.key" -out "$dir/server.csr" >/dev/null 2>&1
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n' >"$dir/server.ext"
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
    -days 30 -extfile "$dir/server.ext" -out "$dir/server.pem" >/dev/null 2>&1
  rm -f "$dir/server.csr" "$dir/ca.key"
  chmod 600 "$dir/server.key"
}
