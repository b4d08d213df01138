// Where a phone's frame goes: plays the web build in headless Chromium as the phone pass of
// check.mjs does (390 x 844 at three pixels a point, the CPU throttled 4x), lets the autopilot fly
// a game, samples the page's main thread with the DevTools protocol's profiler for a few seconds,
// and prints the functions that took the most of it, by their own time and with what they call.
// Build with function names to read the WebAssembly's part (scripts/web-build.sh --profiling).
//
//     node scripts/web/profile.mjs [--page DIR] [--seconds S] [--top N] [--cpu X] [--query Q]
//                                  [--out FILE.cpuprofile]
//
// The .cpuprofile opens in Chromium's DevTools (Performance, load profile).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import puppeteer from 'puppeteer-core';

import { createWebServer } from './serve.mjs';

const args = process.argv.slice(2);
function option(name, fallback) {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
}
const pageDir = resolve(option('--page', 'build/web'));
const seconds = Number(option('--seconds', '5'));
const top = Number(option('--top', '40'));
const cpu = Number(option('--cpu', '4'));
const query = option('--query', '?autopilot=1');
const out = option('--out', '');

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const chromium = process.env.ZO_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();

const server = await new Promise((done) => {
  const s = createWebServer(pageDir);
  s.listen(0, '127.0.0.1', () => done(s));
});
const base = `http://127.0.0.1:${server.address().port}`;
const profileDir = mkdtempSync(join(tmpdir(), 'zo-chromium-'));
const flags = ['--no-first-run', '--disable-background-networking', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding', '--autoplay-policy=no-user-gesture-required',
  '--window-size=390,844'];
if (process.getuid?.() === 0) flags.unshift('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, pipe: true, userDataDir: profileDir, args: flags, defaultViewport: null });
try {
  const page = await browser.newPage();
  const cdp = await page.createCDPSession();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(`${base}/${query}`, { waitUntil: 'domcontentloaded' });
  const until = async (what, test, ms = 60000) => {
    const end = Date.now() + ms;
    while (!(await test())) {
      if (Date.now() > end) throw new Error(`no ${what} within ${ms / 1000} s`);
      await sleep(100);
    }
  };
  await until('first frame', () => page.evaluate('!!(window.Module && Module.firstFrameMs)'));
  if (query.includes('autopilot')) await until('a game', async () => lines.some((l) => l.includes('LoadScene: endless_scene')));
  await page.emulateCPUThrottling(cpu);
  await sleep(1500);
  await page.evaluate('Module._zo_frames_slowest_ms(0, 1)');
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  const [f0, busy0] = await page.evaluate('[Module._zo_frames_run(), Module._zo_frames_busy_ms()]');
  await cdp.send('Profiler.start');
  await sleep(seconds * 1000);
  const { profile } = await cdp.send('Profiler.stop');
  const [f1, busy1, slow1, longest] = await page.evaluate('[Module._zo_frames_run(), Module._zo_frames_busy_ms(), Module._zo_frames_slowest_ms(0.01, 0), Module._zo_frames_slowest_ms(0, 1)]');
  if (out) writeFileSync(out, JSON.stringify(profile));

  // Self time per node from its samples, then per function; total time counts a function once
  // on each sample's stack.
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const name = (n) => `${n.callFrame.functionName || '(anonymous)'}${n.callFrame.url ? ` ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber}` : ''}`;
  const self = new Map();
  const total = new Map();
  const deltas = profile.timeDeltas;
  let all = 0;
  profile.samples.forEach((id, i) => {
    const ms = (deltas[i + 1] ?? deltas[i] ?? 0) / 1000;
    all += ms;
    const leaf = byId.get(id);
    self.set(name(leaf), (self.get(name(leaf)) || 0) + ms);
    const seen = new Set();
    for (let at = id; at !== undefined; at = parent.get(at)) {
      const k = name(byId.get(at));
      if (seen.has(k)) continue;
      seen.add(k);
      total.set(k, (total.get(k) || 0) + ms);
    }
  });
  const frames = f1 - f0;
  const perFrame = (ms) => (ms / Math.max(1, frames)).toFixed(3);
  console.log(`profile: ${frames} frames in ${seconds} s, ${((busy1 - busy0) / Math.max(1, frames)).toFixed(2)} ms a frame in the game's count; slowest 1 % ${slow1.toFixed(1)} ms, longest ${longest.toFixed(1)} ms; ${all.toFixed(0)} ms sampled`);
  const idle = (self.get('(idle)') || 0) + (self.get('(program)') || 0);
  console.log(`profile: idle and the browser's own ${idle.toFixed(0)} ms`);
  const table = (title, map) => {
    console.log(`\n${title} (ms a frame, share of the sampled time)`);
    [...map.entries()].filter(([k]) => k !== '(idle)' && k !== '(root)').sort((a, b) => b[1] - a[1]).slice(0, top)
      .forEach(([k, v]) => console.log(`${perFrame(v).padStart(8)} ${(100 * v / all).toFixed(1).padStart(5)} %  ${k}`));
  };
  table('by own time', self);
  table('with what they call', total);
} finally {
  await browser.close().catch(() => browser.process()?.kill('SIGKILL'));
  rmSync(profileDir, { recursive: true, force: true });
  server.close();
  server.closeAllConnections();
}
