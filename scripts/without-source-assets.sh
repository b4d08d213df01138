#!/usr/bin/env bash
# Runs a command with this source tree's assets/ out of sight: an empty folder is mounted over it
# in a mount namespace of the command's own, so nothing else on the machine sees the change. A
# program that still finds its data then found it where it was meant to, not in the source tree.
#
#     scripts/without-source-assets.sh COMMAND [ARGS...]
#
# Needs root or user namespaces; without either the command runs as it is, after a warning.
set -euo pipefail
assets=$(cd "$(dirname "$0")/../assets" && pwd)
hide='assets=$1; shift; mount -t tmpfs -o size=1m,mode=0755 zeltaorvo-hidden "$assets"; exec "$@"'
if [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private true 2>/dev/null; then
  exec unshare --mount --propagation private sh -c "$hide" sh "$assets" "$@"
elif unshare --user --map-root-user --mount --propagation private true 2>/dev/null; then
  exec unshare --user --map-root-user --mount --propagation private sh -c "$hide" sh "$assets" "$@"
fi
echo "without-source-assets: cannot hide $assets here (no root, no user namespaces); running as it is" >&2
exec "$@"
