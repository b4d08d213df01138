#!/usr/bin/env bash
# Runs an arm64 program of this tree under qemu-user in the arm64 root (scripts/lib/arm64-root.sh):
#
#     scripts/lib/arm64-run.sh PROGRAM ARGS...     # paths inside this tree keep their names
set -euo pipefail
tree=$(cd "$(dirname "$0")/../.." && pwd)
source "$tree/scripts/lib/arm64-root.sh"
arm64_root_ready
in_root_at "$tree" qemu-aarch64 "$@"
