// The game's service worker: it keeps one version of the page and its files, so that the game
// starts without the network after its first visit, and from the device at every later one.
//
// scripts/web/package.mjs writes the version (a digest of every file) and the files' names below;
// a new build is a new worker. It stores its files while the old version plays on, then waits: the
// page hands over to it at its next start (web/page.js), never during a game.
'use strict';
const VERSION = 'development';
const FILES = ['./', 'page.js', 'zeltaorvo.js', 'zeltaorvo.wasm', 'zeltaorvo.data', 'manifest.webmanifest'];
const CACHE = `zeltaorvo-${VERSION}`;
// The page itself and what names no version in its file name are asked of the server again (it
// answers "not modified" when they are the same); versioned files come from the browser's cache
// when the page has just downloaded them.
const REVALIDATE = /^(\.\/|[^.]*|.*\.(html|webmanifest))$/;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((file) => new Request(file, { cache: REVALIDATE.test(file) ? 'no-cache' : 'default' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) =>
    Promise.all(names.filter((name) => name.startsWith('zeltaorvo-') && name !== CACHE).map((name) => caches.delete(name)))));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

const scope = new URL(self.registration.scope);

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return;  // a services server, say: the network's business
  // The page, whatever its query (?autopilot=1 and the like): the stored one.
  if (request.mode === 'navigate') {
    if (url.pathname !== scope.pathname && url.pathname !== `${scope.pathname}index.html`) return;
    event.respondWith(caches.open(CACHE).then((cache) => cache.match('./')).then((stored) => stored || fetch(request)));
    return;
  }
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((stored) => stored || fetch(request)));
});
