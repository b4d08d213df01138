#!/usr/bin/env bash
# Plays the web build (scripts/web-build.sh) in headless Chromium, as a desktop browser and as a
# phone, and fails on any error the page or the program logs (scripts/web/check.mjs says what it
# checks). Screenshots, the page's log and Lighthouse's report go to out/web-check/.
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
exec node scripts/web/check.mjs "$@"
