#!/usr/bin/env bash
# Builds the Debian package of the game and checks it the way a user's machine would meet it:
# unpacked into a scratch root (no root rights, nothing installed on this machine), the installed
# `zeltaorvo --version` and a short headless game run from there, and lintian reporting no errors.
#
#     scripts/package.sh            # writes out/package/zeltaorvo_<version>_<arch>.deb
#
# With ZO_PACKAGE_INSTALL=1 (CI on a throw-away machine) it also installs the package with dpkg -i
# and runs the game from /usr/games. Not part of ./test: a release build and lintian take a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${ZO_JOBS:-$(nproc)}
out=$root/out/package
build=$root/build/package

# lintian checks the package; dpkg-shlibdeps (dpkg-dev) finds the libraries' packages;
# desktop-file-validate and appstreamcli check the desktop entry and the AppStream metadata.
missing=()
for p in lintian dpkg-dev file desktop-file-utils appstream; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
scripts/setup.sh

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR=$root
# Debian keeps games in /usr/games; the data is found from there as ../share/zeltaorvo all the same.
# The compiler and linker flags are Debian's hardened ones (stack protector, fortified functions,
# read-only relocations bound at start).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZO_BUILD_TESTS=OFF -DZO_BUILD_BENCH=OFF \
  -DCMAKE_INSTALL_BINDIR=games \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
rm -rf "$out"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/zeltaorvo_*.deb)
echo "== $(basename "$deb")"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\|Installed-Size\):/  \1:/p'

# ---- Unpacked into a scratch root: the program must find its data from where it lies.
scratch=$out/root
dpkg-deb -x "$deb" "$scratch"
game=$scratch/usr/games/zeltaorvo
version=$("$game" --version)
echo "installed: $version"
[ "$version" = "zeltaorvo $(sed -n 's/^Version: //p' <(dpkg-deb -f "$deb"))" ] ||
  { echo "package.sh: --version says '$version'" >&2; exit 1; }
data=$out/data
"$game" --headless --quiet --seconds 20 --autopilot --data-dir "$data" --log "$out/run.log" \
  --screenshot-every 600 --screenshot-dir "$out/shots"
grep -q "SaveToDisk\|LoadFromDisk" "$out/run.log" || { echo "package.sh: the run logged no record" >&2; exit 1; }
echo "headless run from the scratch root: $(ls "$out/shots" | wc -l) screenshots, $(wc -l <"$out/run.log") log lines"

if [ -n "${ZO_PACKAGE_INSTALL:-}" ]; then
  dpkg -i "$deb"
  /usr/games/zeltaorvo --version
  /usr/games/zeltaorvo --headless --quiet --seconds 5 --data-dir "$out/data-installed"
fi

# ---- The desktop entry and the AppStream metadata as installed.
desktop-file-validate "$scratch/usr/share/applications/org.zeltaorvo.ZeltaOrvo.desktop"
appstreamcli validate --no-net "$scratch/usr/share/metainfo/org.zeltaorvo.ZeltaOrvo.metainfo.xml"

# ---- lintian: warnings are shown, errors fail.
echo "== lintian"
lintian --tag-display-limit 0 "$deb" 2>/dev/null | tee "$out/lintian.txt" || true
if grep -q '^E:' "$out/lintian.txt"; then
  echo "package.sh: lintian reports errors" >&2
  exit 1
fi
echo "lintian: $(grep -c '^E:' "$out/lintian.txt") errors, $(grep -c '^W:' "$out/lintian.txt") warnings"
echo "package: $deb"
