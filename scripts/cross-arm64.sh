#!/usr/bin/env bash
# Cross-compiles the game and its tests for arm64 (the CPU of phones) with Debian's cross
# toolchain against arm64 libraries installed beside the host's (multiarch), runs the unit tests
# under qemu-user, and checks that a run recorded on this machine replays on arm64 to the same
# final state (scene, score, wave, coins, every object's position).
#
#     scripts/cross-arm64.sh              # install what is missing, build, test, replay
#     ZO_CROSS_SKIP_TESTS=1 scripts/cross-arm64.sh   # build and replay only
#
# Builds into build/cross-arm64 (and build/replay-x86-64 for the recording side); the replay's files
# go to out/cross-arm64/. Not part of ./test: the build and the emulated tests take a while.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${ZO_JOBS:-$(nproc)}
out=$root/out/cross-arm64
mkdir -p "$out"

# ---- Packages: the cross compiler, qemu-user and the arm64 side of every library the build uses.
host_packages=(g++-aarch64-linux-gnu qemu-user)
# libjack-dev: SDL2_mixer's dependencies need some JACK for arm64; the one matching the host's
# keeps both sides co-installable.
target_packages=(libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libbox2d-dev libsqlite3-dev libfmt-dev
  libpng-dev libgtest-dev libgmock-dev libjack-dev)
install_packages() {
  local sudo="" missing=() p
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    echo "Adding the arm64 architecture to dpkg (multiarch)"
    $sudo dpkg --add-architecture arm64
    $sudo apt-get update -qq -o DPkg::Lock::Timeout=600
  fi
  for p in "${host_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  for p in "${target_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p:arm64" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p:arm64")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  [ -n "$(find /var/lib/apt/lists -name '*arm64_Packages*' -print -quit)" ] ||
    $sudo apt-get update -qq -o DPkg::Lock::Timeout=600
  # An arm64 library whose version differs from the host's would make apt remove the host's: stop
  # rather than take the machine's own build apart.
  if apt-get install -s --no-install-recommends "${missing[@]}" 2>/dev/null | grep -q '^Remv'; then
    echo "cross-arm64: installing ${missing[*]} would remove host packages; update the host first" >&2
    exit 1
  fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}"
}
install_packages

export CCACHE_BASEDIR=$root
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# ---- The arm64 build: game and tests, optimised as a release is.
echo "== arm64 build"
cmake -S . -B build/cross-arm64 -G Ninja --toolchain cmake/toolchains/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=Release -DZO_BUILD_TESTS=ON -DZO_BUILD_BENCH=OFF -DZO_BUILD_SERVER=OFF "${launcher[@]}" >/dev/null
cmake --build build/cross-arm64 -j "$jobs"
file build/cross-arm64/src/app/zeltaorvo | sed 's/, BuildID.*//'

status=0
if [ -z "${ZO_CROSS_SKIP_TESTS:-}" ]; then
  echo "== arm64 unit tests under qemu-user"
  # The soak and stress runs are left to scripts/soak.sh and scripts/stress.sh on a real machine:
  # under emulation they would take most of an hour (and the stress script starts the program
  # itself, which only qemu can run). Tests that time real audio get a second try when the
  # emulated machine falls behind. A failure here still lets the replay below run.
  ctest --test-dir build/cross-arm64 -j "$jobs" --output-on-failure -LE 'soak|stress' --timeout 600 \
    --repeat until-pass:2 || status=1
fi

# ---- Replay: record on x86-64, replay on both, compare the final states byte for byte.
echo "== cross-architecture replay"
# The x86-64 side built as the arm64 side is: Release, the same options.
cmake -S . -B build/replay-x86-64 -G Ninja -DCMAKE_BUILD_TYPE=Release -DZO_BUILD_TESTS=OFF -DZO_BUILD_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build build/replay-x86-64 -j "$jobs" --target zeltaorvo
host=build/replay-x86-64/src/app/zeltaorvo
target=build/cross-arm64/src/app/zeltaorvo
seconds=${ZO_REPLAY_SECONDS:-90}
rm -rf "$out"/data-*
# The recording: the autopilot plays a game from the main screen for $seconds seconds.
"$host" --headless --quiet --seed 11 --autopilot --seconds "$seconds" --data-dir "$out/data-record" \
  --record "$out/recorded.scenario" --final-state "$out/state-record.txt"
"$host" --headless --quiet --seed 11 --scenario "$out/recorded.scenario" --seconds "$seconds" \
  --data-dir "$out/data-x86-64" --final-state "$out/state-x86-64.txt"
qemu-aarch64 "$target" --headless --quiet --seed 11 --scenario "$out/recorded.scenario" --seconds "$seconds" \
  --data-dir "$out/data-arm64" --final-state "$out/state-arm64.txt"
head -4 "$out/state-arm64.txt"
echo "objects: $(grep -c '^object' "$out/state-arm64.txt")"
for side in x86-64 arm64; do
  if cmp -s "$out/state-record.txt" "$out/state-$side.txt"; then
    echo "replay on $side: same final state as the recording"
  else
    echo "replay on $side: the final state differs from the recording:" >&2
    diff "$out/state-record.txt" "$out/state-$side.txt" | head -20 >&2
    status=1
  fi
done
exit $status
