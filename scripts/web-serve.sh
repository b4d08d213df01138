#!/usr/bin/env bash
# Serves the web build (scripts/web-build.sh) over HTTP, as a web server in front of it should:
# the precompressed .br or .gz files with their Content-Encoding, the right MIME types (WebAssembly
# as application/wasm, the manifest as application/manifest+json), versioned files cached for good
# and the page revalidated at every visit, and the page's content security policy.
#
#     scripts/web-serve.sh [--host HOST] [--port PORT] [--dir DIR]    # 127.0.0.1, 8000, build/web
#
# Then open http://127.0.0.1:8000/. Browsers install the game and keep it for offline play only
# from a secure origin: this machine's own address, or HTTPS (a phone on the network reaches it
# through a TLS proxy, or through Chromium's port forwarding from chrome://inspect).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v node >/dev/null || { source scripts/web-env.sh && install_packages nodejs; }
exec node scripts/web/serve.mjs "$@"
