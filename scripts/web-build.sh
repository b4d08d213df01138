#!/usr/bin/env bash
# Builds the game for the web into build/web/: index.html, zeltaorvo.js, zeltaorvo.wasm and
# zeltaorvo.data (the assets and fonts). Installs what it needs, builds the libraries once into a
# cache folder (scripts/web-deps.sh), then the game with Debian's Emscripten.
#
#     scripts/web-build.sh && scripts/web-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh

start=$(date +%s)
deps=$(scripts/web-deps.sh)
objects=build/web-objects
emcmake cmake -S . -B "$objects" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZO_BUILD_TESTS=OFF -DZO_BUILD_BENCH=OFF \
  -DCMAKE_PREFIX_PATH="$deps" -DCMAKE_FIND_ROOT_PATH="$deps" \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$PWD/build/web" >/dev/null
cmake --build "$objects" --target zeltaorvo -j "${ZO_JOBS:-$(nproc)}"
echo "web-build: build/web ready in $(($(date +%s) - start)) s:"
ls -l build/web | awk 'NR > 1 { printf "  %-16s %9d bytes\n", $9, $5 }'
