#!/usr/bin/env bash
# Fails, naming each file, when a C++ file of the tree differs from the committed .clang-format
# style. Uses clang-format 14 (what scripts/setup.sh installs) so that the verdict is the same on
# every machine. Fix with: clang-format -i <files>
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$format" ] || { echo "check-format: clang-format not found (scripts/setup.sh installs it)"; exit 1; }
version=$("$format" --version | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | head -1)
[ "${version%%.*}" = 14 ] || { echo "check-format: needs clang-format 14, $format is $version"; exit 1; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files() { git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h'; }
else
  files() { find src tests bench fuzz -name '*.cpp' -print0 -o -name '*.h' -print0; }
fi
# Deleted-but-tracked files are skipped; each batch reports the files that would change.
bad=$(files | xargs -0 -r -n 32 -P "$(nproc)" sh -c 'for f; do [ -f "$f" ] && echo "$f"; done | xargs -r '"$format"' --dry-run 2>&1 | sed -n "s/^\([^:]*\):[0-9]*:[0-9]*: .*code should be clang-formatted.*/\1/p"' sh | sort -u)
if [ -n "$bad" ]; then
  echo "These files differ from the committed style (clang-format -i <file> fixes them):"
  echo "$bad" | sed 's/^/  /'
  exit 1
fi
echo "Format check: every C++ file matches .clang-format."
