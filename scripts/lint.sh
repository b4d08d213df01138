#!/usr/bin/env bash
# Runs clang-tidy (the checks and naming rules of .clang-tidy) over every C++ file of the dev
# preset's compile commands, in parallel, and prints each finding once. The commands come from a
# configure of the dev preset into build/lint; nothing is built there. The test files are checked
# in the batches the dev build compiles them in (each batch file includes eight of them), which
# reads the test framework's headers once a batch instead of once a file: a third of the time.
# Usage: scripts/lint.sh [FILE_REGEX]   (ZO_LINT_JOBS=N to set the parallelism; default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
[ -n "$tidy" ] || { echo "lint: run-clang-tidy not found (scripts/setup.sh installs clang-tidy)"; exit 1; }
cmake --preset dev -B build/lint -DZO_UNITY_TESTS=ON >/dev/null
# The headers the build generates (the code hash) must exist for clang-tidy to read the files.
cmake --build build/lint --target zo_code_hash >/dev/null
filter=${1:-"$root/(src|tests|bench|fuzz)/|$root/build/lint/tests/.*/Unity/"}
log=build/lint/lint.log
# The build is GCC's: clang-tidy is told to pass over warning options that only GCC knows.
"$tidy" -quiet -extra-arg=-Wno-unknown-warning-option -p build/lint -j "${ZO_LINT_JOBS:-$(nproc)}" "$filter" 2>&1 | sed -E 's/\x1b\[[0-9;]*m//g' >"$log" || true
# Headers are reported once per file that includes them: keep the first report of each line.
findings=$(grep -E '^/[^ ]+:[0-9]+:[0-9]+: (warning|error): ' "$log" | sed "s|^$root/||" | sort -u || true)
if [ -n "$findings" ]; then
  echo "$findings"
  echo "lint: $(echo "$findings" | wc -l) finding(s)"
  exit 1
fi
if grep -qE 'error: |Error while processing' "$log"; then
  grep -E 'error: |Error while processing' "$log" | sort -u | head -20
  echo "lint: clang-tidy could not process some files"
  exit 1
fi
echo "lint: clean ($(grep -c '"file"' build/lint/compile_commands.json) files in the build)"
