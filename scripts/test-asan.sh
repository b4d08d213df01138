#!/usr/bin/env bash
# The sanitized pass: builds the asan preset (AddressSanitizer + UndefinedBehaviorSanitizer,
# warnings as errors) and runs every CTest test in it, with leak checks on. ./test runs the same
# tests in the dev build, all but the soak's three minutes (soak_3_minutes), which run here only.
# This pass, about 15 minutes on two cores, is a command of its own so that ./test stays within 20
# minutes there. .ci/run runs it after ./test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/lib/compiler-cache.sh
jobs=$(nproc)
echo "== asan build"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
echo "== asan tests"
ctest --preset asan -j "$jobs"
echo "All asan tests passed."
