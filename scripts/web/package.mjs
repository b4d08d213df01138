// Lays out the folder that a web server serves (scripts/web-build.sh runs this after the link):
// the page, its script, the program's script, WebAssembly and data, the icons, the web app
// manifest and the service worker.
//
//     node scripts/web/package.mjs --program DIR --icons DIR --out DIR
//
// Every file but the page, the manifest and the service worker has a digest of its contents in
// its name (zeltaorvo.1a2b3c4d.wasm), so a server can let browsers keep it for good
// (scripts/web-serve.sh does), and the service worker's list of them is its version. Each file that
// compresses is also written as .br (Brotli at its best) and .gz (gzip -9) beside it, for a server
// to send as it is.
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const args = process.argv.slice(2);
function option(name) {
  const at = args.indexOf(name);
  if (at < 0 || at + 1 >= args.length) throw new Error(`package.mjs: ${name} DIR is missing`);
  return resolve(args[at + 1]);
}
const programDir = option('--program');
const iconDir = option('--icons');
const outDir = option('--out');
const webDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web');

const digest = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 10);
const versioned = (name, bytes) => `${basename(name, extname(name))}.${digest(bytes)}${extname(name)}`;

/// Replaces `from` in `text` with `to`, and fails when it is not there (the template changed).
function replaceOnce(text, from, to, where) {
  if (!text.includes(from)) throw new Error(`package.mjs: "${from}" not found in ${where}`);
  return text.replace(from, () => to);
}

rmSync(outDir, { recursive: true, force: true });
mkdirSync(outDir, { recursive: true });
const files = new Map();  // name in the folder -> contents
const names = {};         // the plain name -> the versioned one

for (const name of ['zeltaorvo.js', 'zeltaorvo.wasm', 'zeltaorvo.data']) {
  const bytes = readFileSync(join(programDir, name));
  names[name] = versioned(name, bytes);
  files.set(names[name], bytes);
}
const icons = [];
for (const purpose of ['any', 'maskable']) {
  for (const size of [192, 512]) {
    const plain = purpose === 'any' ? `icon-${size}.png` : `icon-maskable-${size}.png`;
    const bytes = readFileSync(join(iconDir, plain));
    names[plain] = versioned(plain, bytes);
    files.set(names[plain], bytes);
    icons.push({ src: names[plain], sizes: `${size}x${size}`, type: 'image/png', purpose });
  }
}

let page = readFileSync(join(webDir, 'page.js'), 'utf8');
page = replaceOnce(page, "var zoFiles = { script: 'zeltaorvo.js', wasm: 'zeltaorvo.wasm', data: 'zeltaorvo.data' };",
  `var zoFiles = ${JSON.stringify({ script: names['zeltaorvo.js'], wasm: names['zeltaorvo.wasm'], data: names['zeltaorvo.data'] })};`,
  'web/page.js');
names['page.js'] = versioned('page.js', page);
files.set(names['page.js'], Buffer.from(page));

const manifest = {
  id: './',
  name: 'Zelta Orvo',
  short_name: 'Zelta Orvo',
  description: 'A space shooter for portrait screens: endless waves of enemy formations, coins and better ships.',
  lang: 'en',
  start_url: './',
  scope: './',
  display: 'fullscreen',
  display_override: ['fullscreen', 'standalone'],
  orientation: 'portrait',
  background_color: '#05060f',
  theme_color: '#05060f',
  categories: ['games'],
  icons,
};
files.set('manifest.webmanifest', Buffer.from(JSON.stringify(manifest, null, 2) + '\n'));

let html = readFileSync(join(webDir, 'index.html'), 'utf8');
html = replaceOnce(html, '<script src="page.js"></script>', `<script src="${names['page.js']}"></script>`, 'web/index.html');
html = html.replaceAll('href="icon-192.png"', `href="${names['icon-192.png']}"`);
// The program's files start downloading with the page, not after its script has run.
const preloads = [
  `<link rel="preload" href="${names['zeltaorvo.js']}" as="script">`,
  `<link rel="preload" href="${names['zeltaorvo.wasm']}" as="fetch" type="application/wasm" crossorigin>`,
  `<link rel="preload" href="${names['zeltaorvo.data']}" as="fetch" crossorigin>`,
].join('\n');
html = replaceOnce(html, '<!--preloads-->', preloads, 'web/index.html');
files.set('index.html', Buffer.from(html));

// The worker stores the page under its folder's own address and every other file by name.
const stored = ['./', ...[...files.keys()].filter((name) => name !== 'index.html')];
const version = digest(Buffer.from([...files.entries()].map(([name, bytes]) => `${name}:${digest(bytes)}`).join('\n')));
let worker = readFileSync(join(webDir, 'sw.js'), 'utf8');
worker = replaceOnce(worker, "const VERSION = 'development';", `const VERSION = '${version}';`, 'web/sw.js');
const filesLine = /^const FILES = .*$/m.exec(worker);
if (!filesLine) throw new Error('package.mjs: no "const FILES = " line in web/sw.js');
worker = worker.replace(filesLine[0], () => `const FILES = ${JSON.stringify(stored)};`);
files.set('sw.js', Buffer.from(worker));

const rows = [];
let totals = [0, 0, 0];
for (const [name, bytes] of files) {
  writeFileSync(join(outDir, name), bytes);
  const row = [name, bytes.length, '', ''];
  if (!name.endsWith('.png')) {
    const br = brotliCompressSync(bytes, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
        [constants.BROTLI_PARAM_LGWIN]: constants.BROTLI_MAX_WINDOW_BITS,  // browsers take no larger
        [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    });
    const gz = gzipSync(bytes, { level: 9 });
    if (br.length < bytes.length) writeFileSync(join(outDir, `${name}.br`), br), (row[3] = br.length);
    if (gz.length < bytes.length) writeFileSync(join(outDir, `${name}.gz`), gz), (row[2] = gz.length);
  }
  rows.push(row);
  totals = [totals[0] + bytes.length, totals[1] + (row[2] || bytes.length), totals[2] + (row[3] || bytes.length)];
}
console.log(`package: ${outDir}, version ${version}`);
console.log(`  ${'file'.padEnd(32)} ${'bytes'.padStart(9)} ${'gzip'.padStart(9)} ${'brotli'.padStart(9)}`);
for (const [name, raw, gz, br] of [...rows, ['(all)', ...totals]])
  console.log(`  ${name.padEnd(32)} ${String(raw).padStart(9)} ${String(gz).padStart(9)} ${String(br).padStart(9)}`);
if (readdirSync(outDir).length === 0) throw new Error('package.mjs: nothing written');
