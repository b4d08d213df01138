#!/usr/bin/env bash
# Builds the libraries of the WebAssembly build from Debian's own source packages with Debian's
# Emscripten, once, into a cache folder outside the clone:
#
#     scripts/web-deps.sh            # prints the folder (the CMake prefix) when it is ready
#
# The folder is ${ZO_WEB_DEPS:-${XDG_CACHE_HOME:-~/.cache}/zeltaorvo/web-deps}/<recipe>, where the
# recipe names the Emscripten version and this script's revision: a changed recipe builds afresh,
# an unchanged one is reused in a second. SDL2's configure is the long step (about 5 minutes);
# everything else takes seconds. Progress goes to stderr, the build logs to <folder>/logs/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/web-env.sh"

# Bump when a library's options change, so that caches built by the old recipe are not reused.
recipe_revision=1
# The compiler's version names the cache folder, so a new machine installs it before anything else.
install_web_tools
root="${ZO_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/zeltaorvo/web-deps}"
prefix="$root/emscripten-$(emcc -dumpversion)-r$recipe_revision"
# One build at a time: a second run (another checkout's build, say) waits for the first and then
# finds its libraries ready, instead of deleting the folder under it.
mkdir -p "$root"
exec 8>"$root/.lock"
if ! flock -n 8; then
  echo "web-deps: waiting for another build of the web libraries to finish" >&2
  flock 8
fi
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# The Debian source packages, one per library.
sources=(zlib libpng1.6 freetype libsdl2 libsdl2-ttf libsdl2-mixer sqlite3 box2d fmtlib nlohmann-json3)

work="$prefix.work"
rm -rf "$prefix" "$work"
mkdir -p "$prefix/logs" "$work"
log() { echo "web-deps: $*" >&2; }
jobs=${ZO_JOBS:-$(nproc)}

# Debian's source packages come through an apt configuration of this script's own: a sources list
# with a deb-src line for each of Debian's own deb entries (deb822 files and one-line lists alike;
# other archives may serve no sources), its lists and cache under $work. The host's apt sources
# and lists stay as they are.
apt_src=()
read_source_lists() {
  local dir="$work/apt"
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
  python3 - /etc/apt/sources.list /etc/apt/sources.list.d/* >"$dir/sources.list" <<'PY'
import os, re, sys
for path in sys.argv[1:]:
    if not os.path.isfile(path):
        continue
    text = open(path).read()
    if path.endswith(".sources"):
        for stanza in re.split(r"\n[ \t]*\n", text):
            fields = dict(re.findall(r"^([A-Za-z-]+):[ \t]*(.*)$", stanza, re.M))
            if "deb" not in fields.get("Types", "").split() or fields.get("Enabled", "yes") == "no":
                continue
            key = fields.get("Signed-By", "").strip()
            options = f"[signed-by={key}] " if key.startswith("/") else ""
            for uri in fields.get("URIs", "").split():
                if re.search(r"\bdebian\.(org|net)\b", uri):
                    for suite in fields.get("Suites", "").split():
                        print(f"deb-src {options}{uri} {suite} {fields.get('Components', 'main')}")
    elif path.endswith(".list"):
        for line in text.splitlines():
            if re.match(r"^deb\s.*debian\.(org|net)", line):
                print("deb-src" + line[3:])
PY
  apt_src=(apt-get -o Dir::Etc::SourceList="$dir/sources.list" -o Dir::Etc::SourceParts=/nonexistent
    -o Dir::State::Lists="$dir/lists" -o Dir::Cache="$dir/cache" -o APT::Sandbox::User="$(id -un)")
  log "reading the lists of Debian's source packages"
  "${apt_src[@]}" update -qq
}

# The newest source of each package; where a mirror lacks that one (security updates' sources are
# not on every mirror), the release's own.
fetch_sources() {
  local src codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  mkdir -p "$work/src"
  for src in "${sources[@]}"; do
    log "fetching the source of $src"
    local out="$prefix/logs/source-$src.log"
    (cd "$work/src" && { "${apt_src[@]}" source -qq "$src" >"$out" 2>&1 ||
      { [ -n "$codename" ] && "${apt_src[@]}" source -qq "$src/$codename" >>"$out" 2>&1; }; }) ||
      { cat "$out" >&2; exit 1; }
  done
}

# The unpacked folder of a source package (its name with the upstream version).
srcdir() {
  local d
  d=$(find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | sort | head -1)
  [ -n "$d" ] || { log "no unpacked source for $1"; exit 1; }
  echo "$d"
}

# cmake_lib <name> <source dir> [cmake options...]: configures, builds and installs into $prefix.
cmake_lib() {
  local name=$1 dir=$2
  shift 2
  log "building $name"
  local b="$work/build-$name"
  {
    emcmake cmake -S "$dir" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
      -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" &&
      cmake --build "$b" -j "$jobs" && cmake --install "$b"
  } >"$prefix/logs/$name.log" 2>&1 || { tail -n 40 "$prefix/logs/$name.log" >&2; log "$name failed"; exit 1; }
}

build_zlib() {
  # zlib's CMake does not work under Emscripten: its few files are compiled by hand.
  local dir
  dir=$(srcdir zlib)
  log "building zlib"
  local b="$work/build-zlib"
  mkdir -p "$b" "$prefix/lib" "$prefix/include"
  (
    cd "$dir"
    for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
      emcc -O2 -DHAVE_UNISTD_H -c "$f.c" -o "$b/$f.o"
    done
    emar rcs "$prefix/lib/libz.a" "$b"/*.o
    cp zlib.h zconf.h "$prefix/include/"
  ) >"$prefix/logs/zlib.log" 2>&1 || { tail -n 40 "$prefix/logs/zlib.log" >&2; exit 1; }
}

build_sqlite() {
  # The single-file form is generated from the Debian source with the host's tclsh, then compiled
  # for one thread and no extensions.
  local dir
  dir=$(srcdir sqlite3)
  log "building sqlite3"
  local b="$work/build-sqlite3"
  mkdir -p "$b" "$prefix/lib" "$prefix/include"
  (
    cd "$b"
    "$dir/configure" --disable-tcl >/dev/null
    make -j "$jobs" sqlite3.c
    emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
      -c sqlite3.c -o sqlite3.o
    emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
    cp sqlite3.h sqlite3ext.h "$prefix/include/"
  ) >"$prefix/logs/sqlite3.log" 2>&1 || { tail -n 40 "$prefix/logs/sqlite3.log" >&2; exit 1; }
}

start=$(date +%s)
read_source_lists
fetch_sources
build_zlib
zlib_flags=(-DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a")
cmake_lib libpng "$(srcdir libpng1.6)" "${zlib_flags[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
  -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF -DSKIP_INSTALL_PROGRAMS=ON
# freetype takes zlib from the prefix (its own copy would define zlib's symbols a second time).
cmake_lib freetype "$(srcdir freetype)" "${zlib_flags[@]}" -DFT_REQUIRE_ZLIB=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# One thread: the page needs no shared memory (and no special headers from the server).
cmake_lib sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
cmake_lib sdl2_ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF
# The game's sounds are synthesised PCM: the mixer needs no decoder.
cmake_lib sdl2_mixer "$(srcdir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON
build_sqlite
cmake_lib box2d "$(srcdir box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF
cmake_lib fmt "$(srcdir fmtlib)" -DFMT_TEST=OFF -DFMT_DOC=OFF
cmake_lib nlohmann_json "$(srcdir nlohmann-json3)" -DJSON_BuildTests=OFF -DJSON_Install=ON

rm -rf "$work"
touch "$prefix/.complete"
log "libraries ready in $prefix ($(($(date +%s) - start)) s)"
echo "$prefix"
