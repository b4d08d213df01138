#!/usr/bin/env bash
# Runs Debian's mmdebstrap, unpacked from its package into ~/.cache/zeltaorvo/mmdebstrap/ rather
# than installed (`apt-get download` changes nothing on this machine): the roots that the arm64
# build and the package check work in are made with it, and the host's package list stays as it is.
#
#     scripts/mmdebstrap.sh ARGS...      # mmdebstrap's own arguments
set -euo pipefail
tools=${XDG_CACHE_HOME:-$HOME/.cache}/zeltaorvo/mmdebstrap
if [ ! -x "$tools/usr/bin/mmdebstrap" ]; then
  rm -rf "$tools" && mkdir -p "$tools/debs"
  (cd "$tools/debs" && { apt-get download -qq mmdebstrap 2>/dev/null ||
    { apt-get update -qq && apt-get download -qq mmdebstrap; }; })
  dpkg-deb -x "$tools"/debs/mmdebstrap_*.deb "$tools"
fi
exec "$tools/usr/bin/mmdebstrap" "$@"
