#!/usr/bin/env bash
# Runs clang-tidy (the checks and naming rules of .clang-tidy) over every C++ file of the dev
# preset's compile commands, in parallel, and prints each finding once. Nothing is built: the
# commands come from configures of the dev preset (only the generated code-hash header is made).
#
# The whole tree is checked in batches of eight files, each batch one translation unit (CMake's
# unity files, in build/lint-unity): a batch reads the standard, SDL, fmt and JSON headers once for
# eight files, and clang-tidy spends most of its time in what those headers declare, so the whole
# lint takes about 40% of the CPU time of checking file by file. A batch whose files do not compile
# together (two files' private helpers of one name) is checked again file by file, from
# build/lint, so a clash of names is never a finding; only a file's own faults are.
#
# Usage: scripts/lint.sh [FILE_REGEX]   (a pattern checks the matching files one by one;
#        ZO_LINT_JOBS=N sets the parallelism, default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
[ -n "$tidy" ] || { echo "lint: clang-tidy not found (scripts/setup.sh installs clang-tidy)"; exit 1; }
jobs=${ZO_LINT_JOBS:-$(nproc)}
out=build/lint/out
configure() {  # configure <dir> <extra cmake args...>
  local dir=$1
  shift
  cmake --preset dev -B "$dir" "$@" >/dev/null
  cmake --build "$dir" --target zo_code_hash >/dev/null
}
# The translation units of a compile-commands file whose path matches a regex, one a line.
units() {  # units <dir> <regex>
  python3 - "$1/compile_commands.json" "$2" <<'EOF'
import json, re, sys
pattern = re.compile(sys.argv[2])
for entry in json.load(open(sys.argv[1])):
    if pattern.search(entry["file"]):
        print(entry["file"])
EOF
}
# Checks each unit (from stdin) against the commands of <dir>; each unit's report goes to its own
# file in $out (named by the unit's path).
check() {  # check <dir> <tag>
  local dir=$1 tag=$2
  xargs -r -P "$jobs" -I{} sh -c '
    log="$3/$2.$(printf %s "$4" | md5sum | cut -c1-16).log"
    printf "%s\n" "$4" >"$log"
    "$0" -quiet -p "$1" --extra-arg=-Wno-unknown-warning-option "$4" >>"$log" 2>&1 || true
  ' "$tidy" "$dir" "$tag" "$out" {}
}

configure build/lint -DZO_UNITY_TESTS=OFF
rm -rf "$out"
mkdir -p "$out"
if [ $# -gt 0 ]; then
  units build/lint "$1" | check build/lint file
else
  configure build/lint-unity -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8
  units build/lint-unity "^$root/(src|tests|bench|fuzz|build/lint-unity)/" | check build/lint-unity batch
  # Batches that did not compile as one: the files their errors stand in, again one by one. Such a
  # batch's report loses those files' findings (and the errors' notes) and keeps the others'.
  retry=$(grep -l -E '\[clang-diagnostic-' "$out"/batch.*.log 2>/dev/null || true)
  if [ -n "$retry" ]; then
    # shellcheck disable=SC2086
    python3 - $retry <<'PY' | check build/lint file
import re, sys
location = re.compile(r"^(/[^ :]+):[0-9]+:[0-9]+: (warning|error|fatal error|note): ")
summary = re.compile(r"^([0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.|Error while processing )")
too_many = "error: too many errors emitted, stopping now"
include = re.compile(r'^#include "(.*)"$')
for log in sys.argv[1:]:
    lines = open(log, errors="replace").read().splitlines()
    unit = lines[0]
    members = [m.group(1) for m in map(include.match, open(unit).read().splitlines()) if m]
    found = [m for m in map(location.match, lines) if m]
    errors = {m.group(1) for m in found
              if m.group(2) == "fatal error" or (m.group(2) == "error" and "[clang-diagnostic-" in m.string)}
    again = [f for f in members if f in errors]
    if not errors <= set(members) or any(re.match(r"^(fatal )?error: ", l) and too_many not in l for l in lines):
        # An error in a header, or one without a place: no file to name, so all of them again.
        again, lines = members, lines[:1]
    elif again and (any(too_many in l for l in lines) or any(m.group(2) == "fatal error" for m in found)):
        # The compiler stopped at the last file that erred: the files after it went unchecked.
        again += members[members.index(again[-1]) + 1:]
    kept, keep = [unit], True
    for line in lines[1:]:
        m = location.match(line)
        if m and m.group(2) != "note":
            keep = m.group(1) not in again
        elif not m and (summary.match(line) or too_many in line):
            continue
        if keep:
            kept.append(line)
    with open(log, "w") as f:
        f.write("\n".join(kept) + "\n")
    print("\n".join(again))
PY
  fi
fi
# Headers are reported once per unit that includes them: keep the first report of each line.
report=$(cat "$out"/*.log 2>/dev/null | sed -E 's/\x1b\[[0-9;]*m//g' || true)
findings=$(printf '%s\n' "$report" | grep -E '^/[^ ]+:[0-9]+:[0-9]+: (warning|error): ' | sed "s|^$root/||" | sort -u || true)
if [ -n "$findings" ]; then
  echo "$findings"
  echo "lint: $(echo "$findings" | wc -l) finding(s)"
  exit 1
fi
if printf '%s\n' "$report" | grep -qE 'error: |Error while processing'; then
  printf '%s\n' "$report" | grep -E 'error: |Error while processing' | sort -u | head -20
  echo "lint: clang-tidy could not process some files"
  exit 1
fi
echo "lint: clean ($(ls "$out" | wc -l) translation units)"
