#!/usr/bin/env bash
# Cross-compiles the game and its tests for arm64 (the CPU of phones), runs the tests under
# qemu-user, and checks that a game recorded on this machine replays on arm64 to the same final
# state (scene, score, wave, coins, every object's position) and the same screenshots, byte for
# byte.
#
#     scripts/cross-arm64.sh              # build, run every test, replay
#     scripts/cross-arm64.sh --quick      # build and run what CI runs: the drawing, program and
#                                         # soak-verdict tests, and the replay
#     ZO_CROSS_SKIP_TESTS=1 scripts/cross-arm64.sh   # build and replay only
#     ZO_CROSS_ONLY_ROOT=1 scripts/cross-arm64.sh    # make the root only (scripts/det-math-check.sh)
#
# The machine it runs on is left alone: the cross compiler, qemu-user and the arm64 libraries live
# in a root of their own made with mmdebstrap (scripts/mmdebstrap.sh: unpacked from Debian's
# package, not installed) under ~/.cache/zeltaorvo/cross-arm64/ (ZO_CROSS_CACHE names another folder), and the
# build and the tests run inside it (chroot, in a mount namespace of their own). The script
# compares the host's package list (dpkg-query -W) before and after and fails if it changed.
# Needs root for the chroot (it asks sudo when not root) and the network to Debian's archive the
# first time (about 2 minutes and 1.1 GB); later runs reuse the root and the compiler cache.
#
# Builds into build/cross-arm64 (the recording side is build/dev's program, or build/replay-x86-64
# where there is no dev build); the replay's files go to out/cross-arm64/. Not part of ./test;
# .ci/run runs it with --quick after ./test.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then exec sudo --preserve-env=ZO_JOBS,ZO_CROSS_CACHE,ZO_CROSS_SKIP_TESTS,ZO_CROSS_ONLY_ROOT,ZO_REPLAY_SECONDS,ZO_DEBIAN_MIRROR "$0" "$@"; fi
root=$PWD
quick=""
[ "${1:-}" = "--quick" ] && quick=1
jobs=${ZO_JOBS:-$(nproc)}
cache=${ZO_CROSS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zeltaorvo/cross-arm64}
out=$root/out/cross-arm64
mkdir -p "$out" "$cache"

# ---- The host's packages, before and after: nothing here may install, upgrade or remove one.
dpkg-query -W >"$out/host-packages.before"
check_host() {
  local status=$?
  if ! dpkg-query -W | cmp -s - "$out/host-packages.before"; then
    echo "cross-arm64: the host's package list changed while the script ran:" >&2
    dpkg-query -W | diff "$out/host-packages.before" - | head -20 >&2
    status=1
  else
    echo "host packages: unchanged ($(wc -l <"$out/host-packages.before") packages)"
  fi
  exit $status
}
trap check_host EXIT

suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
mirror=${ZO_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${mirror%/debian}/debian-security

# ---- The root: the cross compiler, CMake, qemu-user, and the arm64 side of every library (multiarch).
host_packages=(g++-aarch64-linux-gnu cmake ninja-build ccache pkg-config qemu-user python3 fonts-dejavu-core
  nlohmann-json3-dev)
target_packages=(libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libbox2d-dev libsqlite3-dev libfmt-dev libpng-dev
  libgtest-dev libgmock-dev libcpp-httplib-dev)
include=$(printf '%s,' "${host_packages[@]}" "${target_packages[@]/%/:arm64}")
chroot=$cache/root
stamp="$suite $mirror $include"
# One maker of the root at a time (other checkouts share it): the lock is held while it is checked
# and made.
exec 7>"$cache.lock"
flock 7
if [ ! -f "$chroot/.zeltaorvo-root" ] || [ "$(cat "$chroot/.zeltaorvo-root")" != "$stamp" ]; then
  echo "== making the arm64 root in $chroot"
  rm -rf "$chroot"
  scripts/mmdebstrap.sh --quiet --mode=root --variant=apt --architectures=amd64,arm64 \
    --include="${include%,}" --aptopt='APT::Install-Recommends "false"' --skip=check/qemu \
    "$suite" "$chroot" "deb $mirror $suite main" "deb $mirror $suite-updates main" \
    "deb $security $suite-security main"
  echo "$stamp" >"$chroot/.zeltaorvo-root"
fi

# Runs a command in the root (scripts/lib/arm64-root.sh) with this tree at its own path.
flock -u 7
source scripts/lib/arm64-root.sh
arm64_root_ready
in_root() { in_root_at "$root" "$@"; }
[ -n "${ZO_CROSS_ONLY_ROOT:-}" ] && exit 0

# ---- Box2D, from Debian's source package, built for arm64 as the game is: without fused
# multiply-adds (-ffp-contract=off). Debian's arm64 libbox2d is built with GCC's default, which
# fuses them (1,609 FMA instructions, in b2Distance, b2TestOverlap's shapes and the tree's AABBs), so
# its overlaps could round otherwise than x86-64's and the browser's, and a run recorded on a phone
# go another way on the server. The source comes through an apt configuration of this script's own
# (the root's archive; the host's sources and lists stay as they are); dpkg-source unpacks it.
box2d=build/cross-arm64-box2d
box2d_recipe="box2d $suite $mirror -ffp-contract=off r1"
if [ "$(cat "$box2d/.built" 2>/dev/null)" != "$box2d_recipe" ]; then
  echo "== Box2D for arm64 from Debian's source"
  command -v dpkg-source >/dev/null || { echo "cross-arm64: dpkg-source (dpkg-dev) is needed to unpack Box2D's source" >&2; exit 1; }
  rm -rf "$box2d"
  mkdir -p "$box2d/apt/lists/partial" "$box2d/apt/cache/archives/partial" "$box2d/src"
  printf 'deb-src %s %s main\n' "$mirror" "$suite" "$mirror" "$suite-updates" "$security" "$suite-security" \
    >"$box2d/apt/sources.list"
  apt_src=(apt-get -o Dir::Etc::SourceList="$PWD/$box2d/apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
    -o Dir::State::Lists="$PWD/$box2d/apt/lists" -o Dir::Cache="$PWD/$box2d/apt/cache" -o APT::Sandbox::User=root)
  "${apt_src[@]}" update -qq
  (cd "$box2d/src" && "${apt_src[@]}" source -qq box2d >/dev/null)
  box2d_src=$(find "$box2d/src" -maxdepth 1 -mindepth 1 -type d -name 'box2d-*' | head -1)
  in_root cmake -S "$box2d_src" -B "$box2d/build" -G Ninja --toolchain "$root/cmake/toolchains/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS=-ffp-contract=off -DCMAKE_CXX_FLAGS=-ffp-contract=off \
    -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_INSTALL_PREFIX="$root/$box2d/prefix" >/dev/null
  in_root cmake --build "$box2d/build" -j "$jobs" >/dev/null
  in_root cmake --install "$box2d/build" >/dev/null
  echo "$box2d_recipe" >"$box2d/.built"
fi

# ---- The arm64 build: game and tests, optimised as a release is.
echo "== arm64 build"
in_root cmake -S . -B build/cross-arm64 -G Ninja --toolchain cmake/toolchains/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=Release -DZO_BUILD_TESTS=ON -DZO_BUILD_BENCH=OFF -DZO_BUILD_SERVER=OFF -DZO_WERROR=ON \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -Dbox2d_DIR="$root/$box2d/prefix/lib/cmake/box2d" \
  >/dev/null
targets=()
[ -n "$quick" ] && targets=(--target zeltaorvo test_platform_render test_program test_soak)
in_root cmake --build build/cross-arm64 -j "$jobs" "${targets[@]}"
# The program is an arm64 one: ELF machine 183 (AArch64).
[ "$(od -An -tu2 -j18 -N2 build/cross-arm64/src/app/zeltaorvo | tr -d ' ')" = 183 ] ||
  { echo "cross-arm64: build/cross-arm64/src/app/zeltaorvo is not an arm64 program" >&2; exit 1; }
echo "build/cross-arm64/src/app/zeltaorvo: arm64 (AArch64) program"

status=0
if [ -z "${ZO_CROSS_SKIP_TESTS:-}" ]; then
  echo "== arm64 tests under qemu-user"
  # The soak and stress runs are left to scripts/soak.sh and scripts/stress.sh on a real machine:
  # under emulation they would take most of an hour. Tests that time real audio get a second try
  # when the emulated machine falls behind. A failure here still lets the replay below run.
  selection=()
  [ -n "$quick" ] && selection=(-L '^(platform/render|program|soak)$')
  in_root ctest --test-dir build/cross-arm64 -j "$jobs" --output-on-failure --timeout 600 \
    -E '^(soak_3_minutes|stress_50_kills)$' "${selection[@]}" --repeat until-pass:2 || status=1
fi

# ---- Replay: record on x86-64, replay on both, compare the final states and screenshots byte for byte.
echo "== cross-architecture replay"
# The recording side: the dev build that ./test makes (its float arithmetic rounds as the release
# build's does), or a release build of its own where there is none.
if [ -f build/dev/CMakeCache.txt ]; then
  CCACHE_BASEDIR=$root cmake --build build/dev -j "$jobs" --target zeltaorvo
  host=build/dev/src/app/zeltaorvo
else
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B build/replay-x86-64 -G Ninja -DCMAKE_BUILD_TYPE=Release -DZO_BUILD_TESTS=OFF -DZO_BUILD_BENCH=OFF -DZO_BUILD_SERVER=OFF \
    "${launcher[@]}" >/dev/null
  CCACHE_BASEDIR=$root cmake --build build/replay-x86-64 -j "$jobs" --target zeltaorvo
  host=build/replay-x86-64/src/app/zeltaorvo
fi
target=build/cross-arm64/src/app/zeltaorvo
seconds=${ZO_REPLAY_SECONDS:-90}
shots=(--screenshot-every 900)
rm -rf "$out"/data-* "$out"/shots-*
# The recording: the autopilot plays a game from the main screen for $seconds seconds.
"$host" --headless --quiet --seed 11 --autopilot --seconds "$seconds" --data-dir "$out/data-record" \
  --record "$out/recorded.scenario" --final-state "$out/state-record.txt"
"$host" --headless --quiet --seed 11 --scenario "$out/recorded.scenario" --seconds "$seconds" \
  --data-dir "$out/data-x86-64" --final-state "$out/state-x86-64.txt" "${shots[@]}" --screenshot-dir "$out/shots-x86-64"
in_root qemu-aarch64 "$target" --headless --quiet --seed 11 --scenario "$out/recorded.scenario" --seconds "$seconds" \
  --data-dir "$out/data-arm64" --final-state "$out/state-arm64.txt" "${shots[@]}" --screenshot-dir "$out/shots-arm64"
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
# The pictures: every screenshot of the arm64 replay is the x86-64 one, byte for byte.
count=0
for shot in "$out"/shots-x86-64/*.png; do
  count=$((count + 1))
  name=$(basename "$shot")
  if ! cmp -s "$shot" "$out/shots-arm64/$name"; then
    echo "replay on arm64: screenshot $name differs from the x86-64 one:" >&2
    scripts/image_diff.py "$shot" "$out/shots-arm64/$name" 4 >&2 || true
    status=1
  fi
done
if [ "$count" -eq 0 ] || [ "$(ls "$out/shots-arm64" | wc -l)" -ne "$count" ]; then
  echo "replay: $count x86-64 screenshots, $(ls "$out/shots-arm64" | wc -l) arm64 ones" >&2
  status=1
fi
[ $status -eq 0 ] && echo "screenshots: $count the same on x86-64 and arm64"
exit $status
