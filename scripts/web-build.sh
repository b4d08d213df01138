#!/usr/bin/env bash
# Builds the game for the web into build/web/, the folder to serve: index.html, its script, the
# program's script, WebAssembly and data (assets and fonts), the web app manifest with its icons
# and the service worker; every versioned file also precompressed (.br, .gz). Installs what it
# needs, builds the libraries once into a cache folder (scripts/web-deps.sh), the icon renderer
# for this machine, then the game with Debian's Emscripten.
#
#     scripts/web-build.sh && scripts/web-check.sh
#     scripts/web-build.sh --profiling     # into build/web-profiling: the same, with function names
#                                          # for scripts/web/profile.mjs
#
# ZO_WEB_OPTIMIZE picks another optimisation level than the measured default (-O3, -Oz, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh

start=$(date +%s)
jobs=${ZO_JOBS:-$(nproc)}
deps=$(scripts/web-deps.sh)
optimize=${ZO_WEB_OPTIMIZE:--O3}
objects=build/web-objects
out=build/web
linker_flags=""
case "${1:-}" in
  "") ;;
  --profiling) objects=build/web-profiling-objects out=build/web-profiling linker_flags=--profiling-funcs ;;
  *) echo "usage: scripts/web-build.sh [--profiling]" >&2; exit 2 ;;
esac

# The icons are drawn by the game's own icon renderer, built for this machine.
scripts/setup.sh >/dev/null
tools=build/web-tools
cmake -S . -B "$tools" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZO_BUILD_TESTS=OFF -DZO_BUILD_BENCH=OFF >/dev/null
cmake --build "$tools" --target zo_render_icon -j "$jobs" >/dev/null
mkdir -p "$objects/icons"
for size in 192 512; do
  "$tools/src/platform/render/zo_render_icon" assets/sprites/player_starter.json $size "$objects/icons/icon-$size.png"
  "$tools/src/platform/render/zo_render_icon" assets/sprites/player_starter.json $size \
    "$objects/icons/icon-maskable-$size.png" --maskable
done

# The fonts, cut down to the characters the game can show.
python3 scripts/web/subset-fonts.py /usr/share/fonts/truetype/dejavu "$objects/fonts"

# A folder configured against another recipe's libraries would find the old ones again by the paths
# its cache keeps: it is configured afresh.
if [ -f "$objects/CMakeCache.txt" ] && ! grep -q "^CMAKE_PREFIX_PATH:[A-Z]*=$deps\$" "$objects/CMakeCache.txt"; then
  rm -f "$objects/CMakeCache.txt"
fi
emcmake cmake -S . -B "$objects" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZO_BUILD_TESTS=OFF -DZO_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS_RELEASE="$optimize -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="$optimize -DNDEBUG" \
  -DZO_WEB_OPTIMIZE="$optimize" -DZO_WEB_FONT_DIR="$PWD/$objects/fonts" -DCMAKE_EXE_LINKER_FLAGS="$linker_flags" \
  -DCMAKE_PREFIX_PATH="$deps" -DCMAKE_FIND_ROOT_PATH="$deps" \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$PWD/$objects/program" >/dev/null
cmake --build "$objects" --target zeltaorvo -j "$jobs"
node scripts/web/package.mjs --program "$objects/program" --icons "$objects/icons" --out "$out"
echo "web-build: $out ready in $(($(date +%s) - start)) s ($optimize)"
