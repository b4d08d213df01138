#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing. Safe to run often.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-dejavu-core
  libbox2d-dev nlohmann-json3-dev libsqlite3-dev libfmt-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang clang-format clang-tidy
  sqlite3 python3 ccache
  libcpp-httplib-dev libssl-dev libpq-dev postgresql
  libhiredis-dev redis-server nginx-light openssl wrk)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
