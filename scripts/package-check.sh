#!/usr/bin/env bash
# Checks that the Debian package rebuilds bit for bit. It builds the package of the last commit
# three times and compares the three .deb files byte for byte:
#   1. with scripts/package.sh from a clone in one folder (with all of package.sh's checks);
#   2. the same from a second clone in another folder, later, with another umask, time zone and
#      locale, and without the compiler cache;
#   3. from the source package that build 1 made, with dpkg-buildpackage in a clean Debian chroot
#      holding only the build dependencies debian/control names (made with mmdebstrap, cached
#      under ~/.cache/zeltaorvo/package-root/; ZO_PACKAGE_ROOT names another folder).
# Builds 1 and 2 must be the same bytes. Build 3 must be too when the archive's packages are the
# ones this machine has (their .buildinfo files list them); when the archive has newer ones, the
# same files with the same contents but for the program's build ID (which hashes the whole link).
# On a difference it says which, and diffoscope (Debian's diffoscope-minimal, installed when
# missing) tells what differs. Needs root for the chroot (it asks sudo when not root).
#
#     scripts/package-check.sh           # files in out/package-check/
#     scripts/package-check.sh --quick   # builds 1 and 2 only
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then exec sudo --preserve-env=ZO_JOBS,ZO_PACKAGE_ROOT,ZO_DEBIAN_MIRROR "$0" "$@"; fi
root=$PWD
quick=""
[ "${1:-}" = "--quick" ] && quick=1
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
# Build 2 compiles everything itself: with build 1's objects from the compiler cache it would match
# build 1 even where the folder's path leaks into what is compiled.
echo "== build 2: $work/second-build/elsewhere/zo (umask 0002, TZ=Pacific/Kiritimati, LC_ALL=C, no compiler cache)"
(cd "$work/second-build/elsewhere/zo" && umask 0002 && TZ=Pacific/Kiritimati LC_ALL=C LANG=C ZO_JOBS=$jobs \
  CCACHE_DISABLE=1 ZO_PACKAGE_CHECKS=0 ZO_PACKAGE_OUT="$work/out-2" scripts/package.sh) >"$out/build-2.log" 2>&1 ||
  { tail -30 "$out/build-2.log" >&2; echo "package-check: build 2 failed (log: $out/build-2.log)" >&2; exit 1; }
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
arch=$(dpkg --print-architecture)
name=zeltaorvo_${version}_${arch}.deb
cp "$work/out-1/$name" "$out/build-1.deb"
cp "$work/out-2/$name" "$out/build-2.deb"
cp "$work/out-1/zeltaorvo_$version.dsc" "$work"/out-1/zeltaorvo_"$version".tar.* "$out/"

# ---- Build 3: the source package in a clean chroot with its build dependencies only.
build3() {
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
  ccache_dir=$(ccache -k cache_dir 2>/dev/null || echo "${XDG_CACHE_HOME:-$HOME/.cache}/ccache")
  mkdir -p "$ccache_dir"
  cp "$out/zeltaorvo_$version.dsc" "$out"/zeltaorvo_"$version".tar.* "$chroot/build/"
  epoch=$(git log -1 --format=%ct "$commit")
  unshare --mount --propagation private -- sh -ec '
    chroot=$1 cache=$2; shift 2
    mount -t proc proc "$chroot/proc"
    mount --rbind /dev "$chroot/dev"
    mount --bind "$cache" "$chroot/ccache"
    exec chroot "$chroot" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"' \
    sh "$chroot" "$ccache_dir" sh -ec "
      cd /build && dpkg-source -x zeltaorvo_$version.dsc src >/dev/null && cd src
      export SOURCE_DATE_EPOCH=$epoch DEB_BUILD_OPTIONS=parallel=$jobs
      export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_DIR=/ccache \
        CCACHE_BASEDIR=/build/src CCACHE_NOHASHDIR=1
      dpkg-buildpackage -b -us -uc" >"$out/build-3.log" 2>&1 ||
    { tail -30 "$out/build-3.log" >&2; echo "package-check: build 3 failed (log: $out/build-3.log)" >&2; exit 1; }
  cp "$chroot/build/$name" "$out/build-3.deb"
  cp "$chroot"/build/zeltaorvo_"$version"_"$arch".buildinfo "$out/build-3.buildinfo"
}
[ -n "$quick" ] || build3

# ---- The three must be one. Builds 1 and 2 ran on this machine: the same bytes, always. Build 3
# ran with the Debian archive's current packages: the same bytes when those are this machine's
# (the .buildinfo files list them); when the archive has newer ones (a security update of
# libc6-dev, say), the same files with the same contents, the program's build ID aside.
explain() {
  if ! command -v diffoscope >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends diffoscope-minimal >/dev/null ||
      true
  fi
  if command -v diffoscope >/dev/null; then
    diffoscope --text "$out/diffoscope-$1.txt" "$out/build-1.deb" "$out/build-$1.deb" >/dev/null 2>&1 || true
    head -60 "$out/diffoscope-$1.txt" >&2
  fi
}
# The files of two packages, program build IDs left out: the same?
same_files() {
  local a=$work/files-a b=$work/files-b f
  rm -rf "$a" "$b" && mkdir -p "$a" "$b"
  dpkg-deb -R "$1" "$a" && dpkg-deb -R "$2" "$b"
  rm -f "$a/DEBIAN/md5sums" "$b/DEBIAN/md5sums"
  [ "$(cd "$a" && find . -printf '%p %m %y\n' | sort)" = "$(cd "$b" && find . -printf '%p %m %y\n' | sort)" ] || return 1
  while IFS= read -r -d '' f; do
    cmp -s "$a/$f" "$b/$f" && continue
    objcopy --remove-section .note.gnu.build-id "$a/$f" "$work/elf-a" 2>/dev/null &&
      objcopy --remove-section .note.gnu.build-id "$b/$f" "$work/elf-b" 2>/dev/null &&
      cmp -s "$work/elf-a" "$work/elf-b" || { echo "  $f differs" >&2; return 1; }
  done < <(cd "$a" && find . -type f -print0)
}
installed_deps() { sed -n '/^Installed-Build-Depends:/,/^[A-Z]/p' "$1" | sed '1d;$d' | tr -d ' ,'; }
status=0
if cmp -s "$out/build-1.deb" "$out/build-2.deb"; then
  echo "build 2: the same .deb as build 1, byte for byte"
else
  echo "package-check: build 2 differs from build 1:" >&2
  explain 2
  status=1
fi
cp "$work"/out-1/build/zeltaorvo_"$version"_"$arch".buildinfo "$out/build-1.buildinfo"
if [ -n "$quick" ]; then
  echo "build 3: not made (--quick)"
elif cmp -s "$out/build-1.deb" "$out/build-3.deb"; then
  echo "build 3: the same .deb as build 1, byte for byte"
elif newer=$(diff <(installed_deps "$out/build-1.buildinfo") <(installed_deps "$out/build-3.buildinfo") |
  sed -n 's/^> //p') && [ -n "$newer" ] && same_files "$out/build-1.deb" "$out/build-3.deb"; then
  echo "build 3: the same files as build 1, but for the program's build ID: the archive's packages are newer than"
  echo "         this machine's ($(echo "$newer" | tr '\n' ' ' | sed 's/ $//'))"
else
  echo "package-check: build 3 differs from build 1:" >&2
  explain 3
  status=1
fi
[ $status -eq 0 ] && echo "package: $name ($(sha256sum "$out/build-1.deb" | cut -c1-16)), reproducible"
exit $status
