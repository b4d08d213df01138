#!/usr/bin/env bash
# The services server's latency on this machine: a throwaway PostgreSQL and server (release
# builds), one client loop (bench/server_latency.cpp), then both stopped.
#   scripts/services-bench.sh [COUNT]      (default 500 requests of each kind)
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-500}"
cmake --preset release >/dev/null
cmake --build --preset release -j "${ZO_JOBS:-6}" --target zeltaorvo-server server_latency
dir="$(mktemp -d "${TMPDIR:-/tmp}/zo-services-bench-XXXXXX")"
trap 'scripts/services-server.sh down "$dir" >/dev/null; rm -rf "$dir"' EXIT
url="$(ZO_SERVER_BIN=build/release/src/server/zeltaorvo-server ZO_SERVER_RATE_ADDRESS=1000000 \
  ZO_SERVER_RATE_ACCOUNT=1000000 ZO_SERVER_RATE_DEVICES=1000000 scripts/services-server.sh up "$dir" |
  sed -n 's/^URL=//p')"
build/release/bench/server_latency "$url" "$count"
