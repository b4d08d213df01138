#!/usr/bin/env bash
# Checks that the game's deterministic maths (src/platform/core/det_math.h), what movement, aiming,
# tweens and contacts compute with, gives the same bits on every platform the game runs on: x86-64
# (gcc and clang, plain and -march=native), arm64 (cross-compiled, run under qemu-user) and
# WebAssembly (emscripten, run under node). Each build prints its checksums and must give the ones
# pinned in tests/platform/core/det_math_checksums.h.
#
#     scripts/det-math-check.sh
#
# Installs what is missing (Debian: g++-aarch64-linux-gnu, qemu-user, emscripten, nodejs); builds
# into build/det-math-check/. Not part of ./test; takes about a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/det-math-check
mkdir -p "$out"
need=()
for p in g++-aarch64-linux-gnu qemu-user emscripten nodejs clang; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get install -y -o DPkg::Lock::Timeout=600 "${need[@]}"
fi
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
aarch64-linux-gnu-g++ "${flags[@]}" -O2 -static "${sources[@]}" -o "$out/arm64"
run "arm64 gcc -O2 (qemu)" qemu-aarch64 "$out/arm64"
# emscripten's own JavaScript tools find their node modules (Debian packages) here.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
em++ "${flags[@]}" -O2 -sENVIRONMENT=node -sSINGLE_FILE=1 "${sources[@]}" -o "$out/wasm.js"
run "wasm em++ -O2 (node)" node "$out/wasm.js"
exit $failed
