#!/usr/bin/env bash
# Checks that the Debian package rebuilds bit for bit. It builds the package of the last commit
# three times and compares the three .deb files byte for byte:
#   1. with scripts/package.sh from a clone in one folder (with all of package.sh's checks);
#   2. the same from a second clone in another folder, later, with another umask, time zone and
#      locale;
#   3. from the source package that build 1 made, with dpkg-buildpackage in a clean Debian chroot
#      holding only the build dependencies debian/control names (made with mmdebstrap, cached
#      under ~/.cache/zeltaorvo/package-root/; ZO_PACKAGE_ROOT names another folder).
# On a difference it says which, and diffoscope (Debian's diffoscope-minimal, installed when
# missing) tells what differs. Needs root for the chroot (it asks sudo when not root).
#
#     scripts/package-check.sh           # files in out/package-check/
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then exec sudo --preserve-env=ZO_JOBS,ZO_PACKAGE_ROOT,ZO_DEBIAN_MIRROR "$0" "$@"; fi
root=$PWD
out=$root/out/package-check
jobs=${ZO_JOBS:-$(nproc)}
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commit=$(git rev-parse HEAD)
echo "== packaging commit $(git log -1 --format='%h %cd' --date=iso-strict)"

# ---- Builds 1 and 2: two clones, two folders, two times, two environments.
git clone -q --no-local "$root" "$work/first/zeltaorvo"
git clone -q --no-local "$root" "$work/second-build/elsewhere/zo"
for dir in "$work/first/zeltaorvo" "$work/second-build/elsewhere/zo"; do git -C "$dir" checkout -q --detach "$commit"; done
echo "== build 1: $work/first/zeltaorvo"
(cd "$work/first/zeltaorvo" && ZO_JOBS=$jobs ZO_PACKAGE_OUT="$work/out-1" scripts/package.sh) >"$out/build-1.log" 2>&1 ||
  { tail -30 "$out/build-1.log" >&2; echo "package-check: build 1 failed (log: $out/build-1.log)" >&2; exit 1; }
grep -E '^(installed:|headless run|lintian:)' "$out/build-1.log" || true
echo "== build 2: $work/second-build/elsewhere/zo (umask 0002, TZ=Pacific/Kiritimati, LC_ALL=C)"
(cd "$work/second-build/elsewhere/zo" && umask 0002 && TZ=Pacific/Kiritimati LC_ALL=C LANG=C ZO_JOBS=$jobs \
  ZO_PACKAGE_CHECKS=0 ZO_PACKAGE_OUT="$work/out-2" scripts/package.sh) >"$out/build-2.log" 2>&1 ||
  { tail -30 "$out/build-2.log" >&2; echo "package-check: build 2 failed (log: $out/build-2.log)" >&2; exit 1; }
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
arch=$(dpkg --print-architecture)
name=zeltaorvo_${version}_${arch}.deb
cp "$work/out-1/$name" "$out/build-1.deb"
cp "$work/out-2/$name" "$out/build-2.deb"
cp "$work/out-1/zeltaorvo_$version.dsc" "$work"/out-1/zeltaorvo_"$version".tar.* "$out/"

# ---- Build 3: the source package in a clean chroot with its build dependencies only.
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
mirror=${ZO_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${mirror%/debian}/debian-security
# The names alone (debhelper-compat is provided by debhelper).
packages=$(sed -n '/^Build-Depends:/,/^[A-Z][A-Za-z-]*:/p' debian/control | sed '$d' | sed 's/^Build-Depends://' |
  tr ',' '\n' | sed 's/(.*)//; s/ //g' | grep -v '^$' | sed 's/^debhelper-compat$/debhelper/' | sort -u | tr '\n' ',')
chroot=${ZO_PACKAGE_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/zeltaorvo/package-root}
stamp="$suite $mirror ${packages}ccache"
if [ ! -f "$chroot/.zeltaorvo-root" ] || [ "$(cat "$chroot/.zeltaorvo-root")" != "$stamp" ]; then
  echo "== making the clean build root in $chroot"
  rm -rf "$chroot"
  scripts/mmdebstrap.sh --quiet --mode=root --variant=buildd --include="${packages}ccache" \
    --aptopt='APT::Install-Recommends "false"' "$suite" "$chroot" "deb $mirror $suite main" \
    "deb $mirror $suite-updates main" "deb $security $suite-security main"
  echo "$stamp" >"$chroot/.zeltaorvo-root"
fi
echo "== build 3: dpkg-buildpackage in the clean root"
rm -rf "$chroot/build" && mkdir -p "$chroot/build" "$chroot/ccache"
mkdir -p "${XDG_CACHE_HOME:-$HOME/.cache}/zeltaorvo/package-root-ccache"
cp "$out/zeltaorvo_$version.dsc" "$out"/zeltaorvo_"$version".tar.* "$chroot/build/"
epoch=$(git log -1 --format=%ct "$commit")
unshare --mount --propagation private -- sh -ec '
  chroot=$1 cache=$2; shift 2
  mount -t proc proc "$chroot/proc"
  mount --rbind /dev "$chroot/dev"
  mount --bind "$cache" "$chroot/ccache"
  exec chroot "$chroot" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"' \
  sh "$chroot" "${XDG_CACHE_HOME:-$HOME/.cache}/zeltaorvo/package-root-ccache" sh -ec "
    cd /build && dpkg-source -x zeltaorvo_$version.dsc src >/dev/null && cd src
    export SOURCE_DATE_EPOCH=$epoch DEB_BUILD_OPTIONS=parallel=$jobs
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_DIR=/ccache \
      CCACHE_BASEDIR=/build/src CCACHE_NOHASHDIR=1
    dpkg-buildpackage -b -us -uc" >"$out/build-3.log" 2>&1 ||
  { tail -30 "$out/build-3.log" >&2; echo "package-check: build 3 failed (log: $out/build-3.log)" >&2; exit 1; }
cp "$chroot/build/$name" "$out/build-3.deb"

# ---- The three must be one.
status=0
for n in 2 3; do
  if cmp -s "$out/build-1.deb" "$out/build-$n.deb"; then
    echo "build $n: the same .deb as build 1, byte for byte"
  else
    echo "package-check: build $n differs from build 1:" >&2
    status=1
    if ! command -v diffoscope >/dev/null; then
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends diffoscope-minimal >/dev/null ||
        true
    fi
    if command -v diffoscope >/dev/null; then
      diffoscope --text "$out/diffoscope-$n.txt" "$out/build-1.deb" "$out/build-$n.deb" >/dev/null 2>&1 || true
      head -60 "$out/diffoscope-$n.txt" >&2
    fi
  fi
done
[ $status -eq 0 ] && echo "package: $(sha256sum "$out/build-1.deb" | cut -c1-16)… $name, reproducible"
exit $status
