#!/usr/bin/env bash
# Checks that the game's deterministic maths (src/platform/core/det_math.h), what movement, aiming,
# tweens and contacts compute with, gives the same bits on every platform the game runs on: x86-64
# (gcc and clang, plain and -march=native), arm64 (cross-compiled, run under qemu-user) and
# WebAssembly (emscripten, run under node). Each build prints its checksums and must give the ones
# pinned in tests/platform/core/det_math_checksums.h.
#
#     scripts/det-math-check.sh
#
# The arm64 side is built and run in the arm64 root of scripts/cross-arm64.sh (the cross compiler
# and qemu-user live there, not on this machine; the script makes the root when there is none, and
# needs root for its chroot); the WebAssembly side uses the Emscripten and node that the web build
# installs (scripts/web-build.sh). Builds into build/det-math-check/. Not part of ./test; takes
# about a minute once the root is there.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then exec sudo --preserve-env=ZO_CROSS_CACHE "$0" "$@"; fi
source scripts/web-env.sh
source scripts/lib/arm64-root.sh
install_web_tools
command -v node >/dev/null || install_packages nodejs
if ! arm64_root_ready 2>/dev/null; then
  echo "det-math-check: making the arm64 root (scripts/cross-arm64.sh)" >&2
  ZO_CROSS_ONLY_ROOT=1 scripts/cross-arm64.sh
  arm64_root_ready
fi
out=build/det-math-check
mkdir -p "$out"
sources=(src/platform/core/det_math.cpp tests/platform/core/det_math_check.cpp)
flags=(-std=c++20 -ffp-contract=off -Isrc -Itests)
failed=0
run() {
  local name=$1
  shift
  printf '%-28s ' "$name:"
  if ! "$@"; then failed=1; fi
}
g++ "${flags[@]}" -O2 "${sources[@]}" -o "$out/gcc"
run "x86-64 gcc -O2" "$out/gcc"
g++ "${flags[@]}" -O3 -march=native "${sources[@]}" -o "$out/gcc-native"
run "x86-64 gcc -O3 -march=native" "$out/gcc-native"
clang++ "${flags[@]}" -O2 "${sources[@]}" -o "$out/clang"
run "x86-64 clang -O2" "$out/clang"
in_root_at "$PWD" aarch64-linux-gnu-g++ "${flags[@]}" -O2 -static "${sources[@]}" -o "$out/arm64"
run "arm64 gcc -O2 (qemu)" in_root_at "$PWD" qemu-aarch64 "$out/arm64"
em++ "${flags[@]}" -O2 -sENVIRONMENT=node -sSINGLE_FILE=1 "${sources[@]}" -o "$out/wasm.js"
run "wasm em++ -O2 (node)" node "$out/wasm.js"
exit $failed
