#!/usr/bin/env bash
# Plays the web build (scripts/web-build.sh) in headless Chromium, as a desktop browser and as a
# phone, and fails on any error the page or the program logs (scripts/web/check.mjs says what it
# checks). Screenshots, the page's log and Lighthouse's report go to out/web-check/.
# The game played as a desktop browser is kept by the page as a run: it goes to
# out/web-check/browser-run.zrun, and when the desktop's program of the same code is built
# (build/dev, or ZO_DESKTOP_PROGRAM), its verify must accept that run, replayed on this machine.
#
#     scripts/web-check.sh [--seconds S] [--skip-lighthouse] [--strict]
#
# S seconds of each game (default 6); --strict also fails on a missed goal on time. Chromium is
# Debian's (on PATH) unless ZO_CHROMIUM names another; puppeteer-core and Lighthouse come from
# the npm registry at the versions of scripts/web/package-lock.json (npm ci), and download no
# browser of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh
[ -n "${ZO_CHROMIUM:-}" ] || command -v chromium >/dev/null || install_packages chromium chromium-sandbox
command -v node >/dev/null || install_packages nodejs
command -v npm >/dev/null || install_packages npm
[ -f build/web/index.html ] && [ -f build/web/sw.js ] ||
  { echo "web-check: no build/web/index.html: run scripts/web-build.sh first" >&2; exit 1; }
# The check's own modules, installed again only when the lock file changed.
modules=scripts/web/node_modules
if ! cmp -s scripts/web/package-lock.json "$modules/.package-lock.json.installed" 2>/dev/null; then
  echo "web-check: installing puppeteer-core and Lighthouse (npm ci)" >&2
  (cd scripts/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >&2)
  cp scripts/web/package-lock.json "$modules/.package-lock.json.installed"
fi
node scripts/web/check.mjs "$@"
desktop=${ZO_DESKTOP_PROGRAM:-build/dev/src/app/zeltaorvo}
run=out/web-check/browser-run.zrun
if [ -x "$desktop" ] && [ -f "$run" ] && [ "$run" -nt build/web/zeltaorvo.wasm ]; then
  echo "web-check: the browser's run, replayed by $desktop verify:"
  "$desktop" verify "$run"
fi
