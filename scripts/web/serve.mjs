// A small static server for the web build's folder (scripts/web-build.sh makes it): each file with
// its MIME type, the precompressed .br or .gz beside it when the browser takes that encoding, and
// caching that suits the files: versioned names (a digest in the name) are kept for a year and
// never asked for again, the page, its manifest and its service worker are revalidated at every
// visit (a 304 when unchanged). GET and HEAD only; nothing outside the folder, no hidden files,
// no listings.
//
//     node scripts/web/serve.mjs [--dir DIR] [--host HOST] [--port PORT]
//
// scripts/web-serve.sh starts it; scripts/web/check.mjs imports createWebServer.
import { createHash } from 'node:crypto';
import { readFileSync, statSync } from 'node:fs';
import http from 'node:http';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};
// A digest of 8 or more hex digits before the extension: zeltaorvo.1a2b3c4d5e.wasm.
const VERSIONED = /\.[0-9a-f]{8,}\.[a-z0-9]+$/;

/// The content security policy of the page: its own scripts and WebAssembly only, its own files,
/// and the services servers it may be pointed at (?services=URL) over HTTPS or on this machine.
export const CONTENT_SECURITY_POLICY = [
  "default-src 'self'",
  "script-src 'self' 'wasm-unsafe-eval'",
  "style-src 'self' 'unsafe-inline'",
  "img-src 'self' data: blob:",
  "connect-src 'self' https: http://127.0.0.1:* http://localhost:*",
  "worker-src 'self'",
  "manifest-src 'self'",
  "object-src 'none'",
  "base-uri 'none'",
  "frame-ancestors 'none'",
  "form-action 'none'",
].join('; ');

/// Which stored encoding to send for an Accept-Encoding header: 'br', 'gzip' or null.
export function chooseEncoding(acceptEncoding, available) {
  const accepted = new Map();
  for (const part of (acceptEncoding || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    accepted.set(name, q ? Number(q.slice(2)) || 0 : 1);
  }
  const wildcard = accepted.get('*') ?? 0;
  for (const encoding of ['br', 'gzip']) {
    if (!available.includes(encoding)) continue;
    if ((accepted.get(encoding) ?? wildcard) > 0) return encoding;
  }
  return null;
}

/// The server (not yet listening) for the folder `dir`. `log(line)` gets a line per request when
/// given.
export function createWebServer(dir, { log } = {}) {
  const root = resolve(dir);
  const etags = new Map();  // path -> [size, mtime, etag]
  function etagOf(path, info) {
    const known = etags.get(path);
    if (known && known[0] === info.size && known[1] === info.mtimeMs) return known[2];
    const tag = `"${createHash('sha256').update(readFileSync(path)).digest('base64url').slice(0, 22)}"`;
    etags.set(path, [info.size, info.mtimeMs, tag]);
    return tag;
  }
  function fileAt(path) {
    try {
      const info = statSync(path);
      return info.isFile() ? info : null;
    } catch {
      return null;
    }
  }

  return http.createServer((request, response) => {
    const started = Date.now();
    const finish = (status, headers = {}, body = undefined) => {
      response.writeHead(status, { 'x-content-type-options': 'nosniff', ...headers });
      response.end(request.method === 'HEAD' ? undefined : body);
      if (log) log(`${request.method} ${request.url} ${status} ${Date.now() - started} ms`);
    };
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      finish(405, { allow: 'GET, HEAD', 'content-type': 'text/plain; charset=utf-8' }, 'Method not allowed\n');
      return;
    }
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      finish(400, { 'content-type': 'text/plain; charset=utf-8' }, 'Bad request\n');
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const parts = path.split('/').filter(Boolean);
    // No hidden file, no way out of the folder, no NUL.
    if (parts.some((p) => p.startsWith('.') || p.includes('\0') || p.includes('\\'))) {
      finish(404, { 'content-type': 'text/plain; charset=utf-8' }, 'Not found\n');
      return;
    }
    const file = join(root, ...parts);
    const info = file.startsWith(root + sep) ? fileAt(file) : null;
    if (!info) {
      finish(404, { 'content-type': 'text/plain; charset=utf-8' }, 'Not found\n');
      return;
    }
    const name = parts[parts.length - 1];
    const headers = {
      'content-type': TYPES[extname(name)] || 'application/octet-stream',
      'cache-control': VERSIONED.test(name) ? 'public, max-age=31536000, immutable' : 'no-cache',
      vary: 'Accept-Encoding',
    };
    if (name.endsWith('.html')) {
      headers['content-security-policy'] = CONTENT_SECURITY_POLICY;
      headers['referrer-policy'] = 'no-referrer';
      headers['cross-origin-opener-policy'] = 'same-origin';
      headers['x-frame-options'] = 'DENY';
    }
    const available = ['br', 'gzip'].filter((e) => fileAt(`${file}.${e === 'br' ? 'br' : 'gz'}`));
    const encoding = chooseEncoding(request.headers['accept-encoding'], available);
    const sent = encoding ? `${file}.${encoding === 'br' ? 'br' : 'gz'}` : file;
    const sentInfo = encoding ? fileAt(sent) : info;
    const etag = etagOf(sent, sentInfo);
    headers.etag = etag;
    if (encoding) headers['content-encoding'] = encoding;
    const match = request.headers['if-none-match'];
    if (match && match.split(',').some((t) => t.trim().replace(/^W\//, '') === etag)) {
      delete headers['content-type'];
      finish(304, headers);
      return;
    }
    let body;
    try {
      body = readFileSync(sent);
    } catch {
      finish(404, { 'content-type': 'text/plain; charset=utf-8' }, 'Not found\n');
      return;
    }
    headers['content-length'] = String(body.length);
    finish(200, headers, body);
  });
}

// Started as a program: serves the folder until stopped.
if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const at = args.indexOf(name);
    return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
  };
  if (args.includes('--help')) {
    console.log('usage: node scripts/web/serve.mjs [--dir DIR] [--host HOST] [--port PORT]');
    process.exit(0);
  }
  const dir = option('--dir', 'build/web');
  const host = option('--host', '127.0.0.1');
  const port = Number(option('--port', '8000'));
  if (!isFile(join(resolve(dir), 'index.html')))
    throw new Error(`no ${join(dir, 'index.html')}: run scripts/web-build.sh first`);
  const server = createWebServer(dir, { log: args.includes('--quiet') ? undefined : (line) => console.log(line) });
  server.listen(port, host, () => {
    const { port: bound } = server.address();
    const shown = host.includes(':') ? `[${host}]` : host;
    console.log(`Serving ${resolve(dir)} at http://${shown}:${bound}/ (Ctrl+C stops)`);
  });
  for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => server.close(() => process.exit(0)));
}

function isFile(path) {
  try {
    return statSync(path).isFile();
  } catch {
    return false;
  }
}
