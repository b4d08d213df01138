#!/usr/bin/env bash
# Records many games on one platform and verifies every run they keep with this machine's x86-64
# `zeltaorvo verify`, as the services' verifiers do (scripts/verify_many.py plans the sessions:
# seeds, ships, control modes, ads, lengths, the autopilot or a scripted finger or keys, pauses,
# focus changes, deaths, revives and leaving).
#
#     scripts/verify-many.sh [--platform x86-64|arm64|browser] [--games N] [--first K] [--jobs J]
#                            [--max-seconds S] [--keep-accepted]
#
# x86-64 (the default) records with the verifying program itself; arm64 records with the arm64
# build (build/cross-arm64, made by scripts/cross-arm64.sh) under qemu-user in that script's arm64
# root, leaving this machine's packages alone; browser plays the web build (build/web, made by
# scripts/web-build.sh) in headless Chromium, a browser with an empty profile for each game, in
# real time (scripts/web/play-many.mjs: the autopilot or a finger, pauses, a hidden page, the
# page's own seeds; its sessions plan neither ships nor ads). N sessions (default 100; a long session plays
# several games, every one a run), numbered from K (default 1): the same numbers are the same
# sessions. --max-seconds caps each session's length (for a short pass). J sessions at once
# (default: half the cores).
#
# The verifying program is $ZO_PROGRAM, else build/release's (built here when missing). Exits 0
# only when every run is accepted; the verdicts go to out/verify-many/PLATFORM/verdicts.jsonl and
# the files of every session with a run not accepted stay beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
platform=x86-64
games=100
first=1
jobs=$(($(nproc) / 2 > 0 ? $(nproc) / 2 : 1))
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --platform) platform=$2; shift 2 ;;
    --games) games=$2; shift 2 ;;
    --first) first=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --max-seconds) extra+=(--max-seconds "$2"); shift 2 ;;
    --keep-accepted) extra+=(--keep-accepted); shift ;;
    -h | --help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "verify-many: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done

program=${ZO_PROGRAM:-}
if [ -z "$program" ]; then
  program=build/release/src/app/zeltaorvo
  echo "== x86-64 release build (the verifier)"
  cmake --preset release >/dev/null
  cmake --build --preset release -j "${ZO_JOBS:-$(nproc)}" --target zeltaorvo >/dev/null
fi
[ -x "$program" ] || { echo "verify-many: no program $program" >&2; exit 1; }

case "$platform" in
  x86-64)
    record=("$PWD/$program")
    [[ "$program" = /* ]] && record=("$program")
    ;;
  arm64)
    source scripts/lib/arm64-root.sh
    arm64_root_ready
    target=build/cross-arm64/src/app/zeltaorvo
    [ -x "$target" ] || { echo "verify-many: no $target: run scripts/cross-arm64.sh first" >&2; exit 1; }
    record=("$PWD/scripts/lib/arm64-run.sh" "$PWD/$target")
    ;;
  browser) ;;
  *) echo "verify-many: --platform is x86-64, arm64 or browser, not $platform" >&2; exit 2 ;;
esac

out=out/verify-many/$platform
mkdir -p "$out"
if [ "$platform" = browser ]; then
  [ -f build/web/index.html ] || { echo "verify-many: no build/web/index.html: run scripts/web-build.sh first" >&2; exit 1; }
  source scripts/web-env.sh
  [ -n "${ZO_CHROMIUM:-}" ] || command -v chromium >/dev/null || install_packages chromium chromium-sandbox
  command -v node >/dev/null || install_packages nodejs
  command -v npm >/dev/null || install_packages npm
  modules=scripts/web/node_modules
  if ! cmp -s scripts/web/package-lock.json "$modules/.package-lock.json.installed" 2>/dev/null; then
    (cd scripts/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >&2)
    cp scripts/web/package-lock.json "$modules/.package-lock.json.installed"
  fi
  for ((n = first; n < first + games; n++)); do rm -rf "$(printf '%s/session-%03d' "$out" "$n")"; done
  node scripts/web/play-many.mjs --games "$games" --first "$first" --jobs "$jobs" --out "$out" || true
  exec python3 scripts/verify_many.py --platform browser --recorded --games "$games" --first "$first" \
    --verify-jobs "$jobs" --verifier "$program" --out "$out"
fi
exec python3 scripts/verify_many.py --platform "$platform" --games "$games" --first "$first" --jobs "$jobs" \
  --record-cmd "${record[*]}" --verifier "$program" --out "$out" "${extra[@]}"
