#!/usr/bin/env bash
# Builds the Debian package of the game from its source package (debian/) and checks it the way a
# user's machine would meet it: unpacked into a scratch root (no root rights needed, nothing
# installed on this machine), the unpacked `zeltaorvo --version` and a short headless game run
# from there with the source tree's assets out of sight, no path of this machine inside the
# program, the desktop entry and the AppStream metadata valid, and lintian (--pedantic) clean.
#
#     scripts/package.sh            # writes out/package/zeltaorvo_<version>_<arch>.deb and the
#                                   # source package zeltaorvo_<version>.dsc and .tar.xz beside it
#
# The package is made of the files git tracks, as they are in the work tree, and is the same byte
# for byte wherever and whenever it is built from the same commit: its times are the last
# commit's (SOURCE_DATE_EPOCH), no build path gets into it, its archives' members are sorted
# (scripts/package-check.sh builds it twice and once more in a clean chroot to see that).
# ZO_PACKAGE_CHECKS=0 builds without the checks; ZO_PACKAGE_INSTALL=1 (CI on a throw-away machine)
# also installs it with dpkg -i and runs the game from /usr/games. Not part of ./test: a release
# build and lintian take a few minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${ZO_PACKAGE_OUT:-$root/out/package}

# dpkg-dev and debhelper build the package; lintian checks it; desktop-file-validate and
# appstreamcli check the desktop entry and the AppStream metadata.
missing=()
for p in dpkg-dev debhelper fakeroot lintian desktop-file-utils appstream; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
scripts/setup.sh

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
project_version=$(sed -n 's/^project(zeltaorvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$version" = "$project_version" ] ||
  { echo "package.sh: debian/changelog says $version, CMakeLists.txt $project_version" >&2; exit 1; }
# The package's times: the last commit's (the changelog's date outside a git checkout).
if git rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
else
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l debian/changelog -S Timestamp)
fi
export SOURCE_DATE_EPOCH

# ---- The source tree as the source package holds it: the tracked files, nothing built.
rm -rf "$out"
src=$out/build/zeltaorvo-$version
mkdir -p "$src"
if git rev-parse --git-dir >/dev/null 2>&1; then
  git ls-files -z | while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -xf - -C "$src"
else
  tar --exclude=./build --exclude=./out -cf - . | tar -xf - -C "$src"
fi
# Every file as old as the last commit: the source package's times, and files not newer than the
# build's start, which the compiler cache needs to reuse what another checkout compiled.
find "$src" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$out/build" && dpkg-source --build "zeltaorvo-$version" >/dev/null)

# ---- The binary package, built as Debian builds it (debian/rules), the compiler cache kept.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$src CCACHE_NOHASHDIR=1
fi
echo "== building zeltaorvo $version"
(cd "$src" && DEB_BUILD_OPTIONS="parallel=${ZO_JOBS:-$(nproc)}" dpkg-buildpackage -b -us -uc >"$out/build.log" 2>&1) ||
  { tail -30 "$out/build.log" >&2; echo "package.sh: the build failed (log: $out/build.log)" >&2; exit 1; }
mv "$out"/build/zeltaorvo_"$version".dsc "$out"/build/zeltaorvo_"$version".tar.* "$out"/
mv "$out"/build/zeltaorvo_"$version"_*.deb "$out"/
deb=$(ls "$out"/zeltaorvo_"$version"_*.deb)
echo "== $(basename "$deb")"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\|Installed-Size\):/  \1:/p'
[ "${ZO_PACKAGE_CHECKS:-1}" = 0 ] && { echo "package: $deb"; exit 0; }

# ---- Unpacked into a scratch root outside the source tree: the program must find its data from
# where it lies, with the source tree's assets out of sight.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
game=$scratch/root/usr/games/zeltaorvo
if grep -q -F -e "$root" -e "$src" "$game"; then
  echo "package.sh: the packaged program holds a path of this machine ($root or $src)" >&2
  exit 1
fi
version_line=$("$game" --version)
echo "installed: $version_line"
[ "$version_line" = "zeltaorvo $version" ] || { echo "package.sh: --version says '$version_line'" >&2; exit 1; }
scripts/without-source-assets.sh "$game" --headless --quiet --seconds 20 --autopilot --data-dir "$scratch/data" \
  --log "$out/run.log" --screenshot-every 600 --screenshot-dir "$out/shots"
grep -q "SaveToDisk\|LoadFromDisk" "$out/run.log" || { echo "package.sh: the run logged no record" >&2; exit 1; }
echo "headless run from the scratch root: $(ls "$out/shots" | wc -l) screenshots, $(wc -l <"$out/run.log") log lines"

if [ -n "${ZO_PACKAGE_INSTALL:-}" ]; then
  dpkg -i "$deb"
  /usr/games/zeltaorvo --version
  /usr/games/zeltaorvo --headless --quiet --seconds 5 --data-dir "$scratch/data-installed"
fi

# ---- The desktop entry and the AppStream metadata as installed.
desktop-file-validate "$scratch/root/usr/share/applications/org.zeltaorvo.ZeltaOrvo.desktop"
appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/org.zeltaorvo.ZeltaOrvo.metainfo.xml"

# ---- lintian, pedantic: any tag fails, and so does lintian failing itself.
echo "== lintian"
# (lintian warns when run as root, as CI runs it: that line is not a finding.)
set +e
lintian --pedantic --display-info --tag-display-limit 0 --fail-on error,warning,info,pedantic \
  "$deb" "$out/zeltaorvo_$version.dsc" 2>&1 | grep -v '^running with root privileges' >"$out/lintian.txt"
status=${PIPESTATUS[0]}
set -e
cat "$out/lintian.txt"
# Exit 2: tags were found; anything else but 0: lintian could not check the package.
if [ $status -eq 2 ]; then
  echo "package.sh: lintian is not clean" >&2
  exit 1
elif [ $status -ne 0 ]; then
  echo "package.sh: lintian itself failed (exit $status)" >&2
  exit 1
fi
echo "lintian: clean at --pedantic"
echo "package: $deb"
