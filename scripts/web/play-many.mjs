// Plays many games of the web build in headless Chromium (puppeteer-core driving Debian's
// chromium), each in a browser of its own with an empty profile, and keeps every run the page
// stored, for the desktop's verify to replay (scripts/verify-many.sh --platform browser).
//
//     node scripts/web/play-many.mjs --games N --out DIR [--first K] [--jobs J] [--page DIR]
//
// Game K is planned from its number alone: the autopilot (?autopilot=1) or a finger steering the
// ship, SDL's WebGL or software renderer, how long it plays (8 to 60 s of the page's real time),
// pauses (Escape, P, the pause button), a hidden page, and at its end the pause dialog's LEAVE. Its
// seed is the page's own (a new one for every game). Each game's runs go to DIR/session-NNN/ with
// the page's log; a game whose page logged an error, or that kept no run, is counted as failed.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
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
const outDir = resolve(option('--out', 'out/verify-many/browser'));
const games = Number(option('--games', '100'));
const first = Number(option('--first', '1'));
const jobs = Math.max(1, Number(option('--jobs', '4')));

// Points of the game's 540 x 960 field (the window is the field, a point a pixel).
const PLAY_BUTTON = { x: 270, y: 640 };
const SIGN_IN_BUTTON = { x: 155, y: 876 };
const NOT_NOW_BUTTON = { x: 385, y: 876 };
const CONTINUE_BUTTON = { x: 270, y: 500 };
const LEAVE_BUTTON = { x: 270, y: 600 };
const PAUSE_BUTTON = { x: 492, y: 46 };
const MAIN_SCREEN_SHOWN = '_SelectShip 0';

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/// A small seeded generator (mulberry32), so that a game's plan depends on its number alone.
function generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function plan(number) {
  const r = generator(number * 2654435761 + 7);
  const pick = (list) => list[Math.floor(r() * list.length)];
  return {
    number,
    autopilot: r() < 0.5,
    renderer: r() < 0.7 ? 'software' : 'webgl',
    seconds: pick([8, 12, 20, 30, 45, 60]),
    signIn: r() < 0.6,
    random: r,
  };
}

function findChromium() {
  if (process.env.ZO_CHROMIUM) return process.env.ZO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH (install Debian\'s chromium, or set ZO_CHROMIUM)');
}

async function play(game, base) {
  const folder = join(outDir, `session-${String(game.number).padStart(3, '0')}`);
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
  const log = [];
  const errors = [];
  const profile = mkdtempSync(join(tmpdir(), 'zo-chromium-'));
  const flags = ['--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows', '--window-size=540,960', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) flags.unshift('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, pipe: true, userDataDir: profile, args: flags,
    defaultViewport: null, protocolTimeout: 120000,
  });
  const r = game.random;
  const runs = [];
  try {
    const page = await browser.newPage();
    const cdp = await page.createCDPSession();
    page.on('console', (m) => {
      log.push(`[${m.type()}] ${m.text()}`);
      if (m.type() === 'error' || /^(error: |zeltaorvo: )/.test(m.text())) errors.push(m.text());
    });
    page.on('pageerror', (e) => errors.push(`exception: ${e.message}`));
    await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1 });
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
    const until = async (what, test, ms) => {
      const end = Date.now() + ms;
      for (;;) {
        const value = await test();
        if (value) return value;
        if (errors.length) throw new Error(`while waiting for ${what}: ${errors[0]}`);
        if (Date.now() > end) throw new Error(`no ${what} within ${ms / 1000} s`);
        await sleep(100);
      }
    };
    const line = (from, text, ms = 30000) => until(`"${text}"`, async () => log.slice(from).find((l) => l.includes(text)), ms);
    const click = ({ x, y }) => page.mouse.click(x, y);
    const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
    const setHidden = (hidden) => page.evaluate(`(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => ${hidden} });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => '${hidden ? 'hidden' : 'visible'}' });
      document.dispatchEvent(new Event('visibilitychange'));
    })()`);

    const query = [game.autopilot ? 'autopilot=1' : '', game.renderer === 'software' ? 'renderer=software' : '']
      .filter(Boolean).join('&');
    await page.goto(`${base}/${query ? `?${query}` : ''}`, { waitUntil: 'domcontentloaded', timeout: 60000 });
    await until('first frame', () => page.evaluate('window.Module && Module.firstFrameMs'), 60000);
    if (!game.autopilot) {
      await line(0, 'GameServices: sign-in (CanPromptOnce)');
      // The prompt's answer, again until the main screen shows (a loaded machine draws it late).
      for (let attempt = 0; attempt < 20 && !log.some((l) => l.includes(MAIN_SCREEN_SHOWN)); attempt++) {
        await sleep(1200);
        await click(game.signIn ? SIGN_IN_BUTTON : NOT_NOW_BUTTON);
      }
      await line(0, MAIN_SCREEN_SHOWN);
      // PLAY once the splash has gone and no platform overlay (a toast) is in front.
      for (let attempt = 0; attempt < 12 && !log.some((l) => l.includes('LoadScene: endless_scene')); attempt++) {
        await sleep(1500);
        await click(PLAY_BUTTON);
      }
    }
    await line(0, 'LoadScene: endless_scene', 30000);
    // The game: a finger now and then (the ship follows it), pauses and a hidden page.
    const end = Date.now() + game.seconds * 1000;
    let down = false;
    while (Date.now() < end) {
      const what = r();
      if (what < 0.12) {
        if (down) await touch('touchEnd');
        down = false;
        const how = r();
        if (how < 0.4) await page.keyboard.press('Escape');
        else if (how < 0.7) await page.keyboard.press('p');
        else await click(PAUSE_BUTTON);
        await sleep(300 + r() * 1500);
        await click(CONTINUE_BUTTON);
      } else if (what < 0.2) {
        if (down) await touch('touchEnd');
        down = false;
        await setHidden(true);
        await sleep(300 + r() * 1500);
        await setHidden(false);
        await sleep(200);
        await click(CONTINUE_BUTTON);
      } else if (!game.autopilot) {
        const x = Math.round(40 + r() * 460);
        const y = Math.round(400 + r() * 480);
        await touch(down ? 'touchMove' : 'touchStart', x, y);
        down = true;
        if (r() < 0.15) {
          await touch('touchEnd');
          down = false;
        }
      }
      await sleep(80 + r() * 400);
    }
    if (down) await touch('touchEnd');
    // Leave through the pause dialog. The autopilot continues a paused game at once, and then
    // clicks nothing for a second and a half: a second pause waits for LEAVE. A lost game's dialog
    // has its own LEAVE below the revive button, found from the bottom up; a revive video playing
    // takes a few attempts to end.
    const beforeLeave = log.length;
    const left = () => log.slice(beforeLeave).some((l) => l.includes('LoadScene: main_scene'));
    for (let attempt = 0; attempt < 10 && !left(); attempt++) {
      await page.keyboard.press('Escape');
      if (game.autopilot) {
        await sleep(250);
        await page.keyboard.press('Escape');
      }
      await sleep(500);
      await click(LEAVE_BUTTON);
      await sleep(700);
      for (let y = 900; attempt % 2 === 1 && y >= 640 && !left(); y -= 40) {
        await click({ x: 270, y });
        await sleep(250);
      }
    }
    await line(beforeLeave, 'Run ', 15000).catch(() => {});
    await sleep(500);
    const files = await page.evaluate(`(() => {
      const dir = zoDataDir + '/runs';
      let names = [];
      try { names = Module.FS.readdir(dir).filter((n) => n.endsWith('.zrun')); } catch (e) { return []; }
      return names.map((n) => {
        let text = '';
        for (const b of Module.FS.readFile(dir + '/' + n)) text += String.fromCharCode(b);
        return [n, btoa(text)];
      });
    })()`);
    for (const [name, data] of files) {
      writeFileSync(join(folder, name), Buffer.from(data, 'base64'));
      runs.push(name);
    }
  } catch (error) {
    errors.push(error.message);
  } finally {
    await browser.close().catch(() => browser.process()?.kill('SIGKILL'));
    rmSync(profile, { recursive: true, force: true });
    writeFileSync(join(folder, 'console.log'), log.join('\n') + '\n');
  }
  const head = `browser session ${String(game.number).padStart(3)}: ${game.autopilot ? 'autopilot' : 'finger   '} ` +
    `${game.renderer.padEnd(8)} ${String(game.seconds).padStart(2)} s`;
  if (errors.length) console.log(`${head}  FAILED: ${errors[0]}`);
  else if (!runs.length) console.log(`${head}  FAILED: the page kept no run`);
  else console.log(`${head}  ${runs.length} run(s) kept`);
  return { ok: !errors.length && runs.length > 0 };
}

mkdirSync(outDir, { recursive: true });
const server = await new Promise((done) => {
  const s = createWebServer(pageDir);
  s.listen(0, '127.0.0.1', () => done(s));
});
const base = `http://127.0.0.1:${server.address().port}`;
const queue = Array.from({ length: games }, (_, i) => plan(first + i));
let failed = 0;
await Promise.all(Array.from({ length: Math.min(jobs, queue.length) }, async () => {
  while (queue.length) {
    const game = queue.shift();
    const { ok } = await play(game, base);
    if (!ok) failed++;
  }
}));
server.close();
server.closeAllConnections();
console.log(`browser: ${games - failed} of ${games} games kept their runs`);
process.exit(failed ? 1 : 0);
