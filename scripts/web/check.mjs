// Plays the web build in headless Chromium as a player would and checks what the player gets:
// the main screen, PLAY, a game, the pause dialog and leaving it, the record kept across a reload,
// and a game flown by the autopilot. Fails on any error in the page's console.
//
//     node scripts/web/check.mjs [--page DIR] [--out DIR] [--seconds S]
//
// The page is served from DIR (default build/web) on 127.0.0.1 only; screenshots and the page's
// log go to the --out folder (default out/web-check). Prints the figures it measured.
import http from 'node:http';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { extname, join, normalize, resolve } from 'node:path';

import { Browser } from './devtools.mjs';

const args = process.argv.slice(2);
function option(name, fallback) {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
}
const pageDir = resolve(option('--page', 'build/web'));
const outDir = resolve(option('--out', 'out/web-check'));
const playSeconds = Number(option('--seconds', '6'));

// The page fills the viewport; the game's 9:16 field then fills it exactly, so a point of the
// 540 x 960 field is the same point of the page.
const width = 540;
const height = 960;
const PLAY_BUTTON = { x: 270, y: 640 };  // inside the button with or without the ad banner below
const SIGN_IN_BUTTON = { x: 155, y: 876 };  // the game-services platform's prompt
const CONTINUE_BUTTON = { x: 270, y: 500 };  // the pause dialog's
const LEAVE_BUTTON = { x: 270, y: 600 };
// The main screen's ship selector shows its first ship.
const MAIN_SCREEN_SHOWN = '_SelectShip 0';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

// Serves the page's folder, and nothing outside it.
function serve(dir) {
  const server = http.createServer((request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    const file = normalize(join(dir, path === '/' ? 'index.html' : decodeURIComponent(path)));
    if (!file.startsWith(dir + '/')) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = readFileSync(file);
      response.writeHead(200, { 'content-type': types[extname(file)] || 'application/octet-stream', 'cache-control': 'no-store' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

class Check {
  constructor(browser, base) {
    this.browser = browser;
    this.base = base;
    this.log = [];     // every console line, for the log file
    this.errors = [];  // the lines that fail the check
    this.figures = {};
    browser.on((method, params) => this.event(method, params));
  }

  event(method, params) {
    if (method === 'Runtime.consoleAPICalled') {
      const text = params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
      this.log.push(`[${params.type}] ${text}`);
      if (params.type === 'error' || params.type === 'assert') this.errors.push(`console: ${text}`);
    } else if (method === 'Runtime.exceptionThrown') {
      const d = params.exceptionDetails;
      const text = d.exception?.description || d.text;
      this.log.push(`[exception] ${text}`);
      this.errors.push(`exception: ${text}`);
    } else if (method === 'Log.entryAdded' && params.entry.level === 'error') {
      const text = `${params.entry.text}${params.entry.url ? ` (${params.entry.url})` : ''}`;
      this.log.push(`[browser error] ${text}`);
      this.errors.push(`browser: ${text}`);
    }
  }

  step(text) {
    console.log(`web-check: ${text}`);
    this.log.push(`-- ${text}`);
  }

  /// Waits until `test()` (async) gives a truthy value, which it returns; fails after `ms`.
  async until(what, test, ms = 30000) {
    const end = Date.now() + ms;
    for (;;) {
      const value = await test();
      if (value) return value;
      if (this.errors.length) throw new Error(`while waiting for ${what}: ${this.errors[0]}`);
      if (Date.now() > end) throw new Error(`no ${what} within ${ms / 1000} s`);
      await sleep(100);
    }
  }

  /// Waits for a console line that contains `text` (after the `from`-th line) and returns it.
  lineAfter(from, text, ms) {
    return this.until(`the log line "${text}"`, async () => this.log.slice(from).find((l) => l.includes(text)), ms);
  }

  async screenshot(name) {
    const { data } = await this.browser.send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(join(outDir, `${name}.png`), Buffer.from(data, 'base64'));
    this.step(`screenshot ${join(outDir, name)}.png`);
  }

  async click({ x, y }) {
    for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased'])
      await this.browser.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons: type === 'mousePressed' ? 1 : 0, clickCount: 1 });
  }

  async key(key, code, keyCode) {
    for (const type of ['keyDown', 'keyUp'])
      await this.browser.send('Input.dispatchKeyEvent', { type, key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
  }

  /// Opens the page and waits for its first frame; returns the time to it in ms.
  async open(query) {
    const from = this.log.length;
    await this.browser.send('Page.navigate', { url: `${this.base}/${query}` });
    const firstFrame = await this.until('first frame', () => this.browser.evaluate('window.Module && Module.firstFrameMs'), 60000);
    return { firstFrame, from };
  }

  /// The frames the page runs per second over `ms`, measured from the program's frame count, the
  /// milliseconds each of them took on average, the longest of them, and the milliseconds a frame
  /// spent making music ahead of need (the page has no threads), on average and at most.
  async framesPerSecond(ms, during = async () => sleep(ms)) {
    const read = () => this.browser.evaluate('[Module._zo_frames_run(), Module._zo_frames_busy_ms(), Module._zo_frames_longest_ms(), Module._zo_frames_music_ms(), Module._zo_music_longest_ms()]');
    const [f0, busy0, , music0] = await read();
    const t0 = Date.now();
    await during();
    const [f1, busy1, longest, music1, longestMusic] = await read();
    const fps = (f1 - f0) / ((Date.now() - t0) / 1000);
    const frames = Math.max(1, f1 - f0);
    return `${fps.toFixed(1)} frames/s, ${((busy1 - busy0) / frames).toFixed(2)} ms a frame (longest ${longest.toFixed(1)} ms, music ${((music1 - music0) / frames).toFixed(2)} ms a frame, at most ${longestMusic.toFixed(1)} ms)`;
  }

  /// A finger on the touch screen, swept left and right over the field: the ship follows it and
  /// fires by itself.
  async sweep(ms) {
    const touch = (type, x, y) => this.browser.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
    await touch('touchStart', 270, 820);
    const start = Date.now();
    while (Date.now() - start < ms) {
      const t = (Date.now() - start) / 1000;
      await touch('touchMove', Math.round(270 + 180 * Math.sin(t * 1.7)), Math.round(800 - 60 * Math.sin(t * 0.9)));
      await sleep(50);
    }
    await touch('touchEnd');
  }

  /// Makes the page hidden (as another tab in front of it would) or visible again; the state of
  /// the page's sound afterwards.
  setHidden(hidden) {
    return this.browser.evaluate(`(async () => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => ${hidden} });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => '${hidden ? 'hidden' : 'visible'}' });
      document.dispatchEvent(new Event('visibilitychange'));
      await new Promise((done) => setTimeout(done, 300));
      return Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'no sound';
    })()`);
  }

  /// The stored progress record the program read at its start (empty text when there was none).
  async loadedRecord(from) {
    const line = await this.lineAfter(from, 'KeyValues: ZELTA_ORVO_GAME_PROGRESS =', 30000);
    return line.slice(line.indexOf('=') + 1).trim();
  }

  async run() {
    rmSync(outDir, { recursive: true, force: true });
    mkdirSync(outDir, { recursive: true });

    this.step('opening the page (SDL software renderer)');
    const first = await this.open('?renderer=software');
    this.figures.firstFrameMs = Math.round(first.firstFrame);
    const fresh = await this.loadedRecord(first.from);
    if (fresh !== '') throw new Error(`a fresh browser profile read a stored record: ${fresh}`);
    // A new device: the game-services platform asks once whether to sign in.
    await this.lineAfter(first.from, 'GameServices: sign-in (CanPromptOnce)', 30000);
    await sleep(1500);
    await this.screenshot('0-sign-in-prompt');
    await this.click(SIGN_IN_BUTTON);
    await this.lineAfter(first.from, MAIN_SCREEN_SHOWN, 30000);
    await sleep(1500);  // the main screen's entrance
    this.figures.mainScreenFps = await this.framesPerSecond(3000);
    await this.screenshot('1-main-screen');

    this.step('PLAY');
    const beforePlay = this.log.length;
    await this.click(PLAY_BUTTON);
    await this.lineAfter(beforePlay, 'LoadScene: endless_scene', 10000);
    await sleep(1000);
    this.figures.gameFps = await this.framesPerSecond(playSeconds * 1000, () => this.sweep(playSeconds * 1000));
    await this.screenshot('2-game');

    this.step('pause (Escape), continue, hide the page (it pauses the game and its sound), leave the game');
    await this.key('Escape', 'Escape', 27);
    await sleep(800);
    await this.screenshot('3-paused');
    await this.click(CONTINUE_BUTTON);
    await sleep(1000);
    const sound = await this.setHidden(true);
    if (sound !== 'suspended' && sound !== 'no sound') throw new Error(`the sound went on in a hidden page (${sound})`);
    await sleep(800);
    await this.screenshot('4-paused-by-the-hidden-page');
    await this.setHidden(false);
    await sleep(300);
    const beforeLeave = this.log.length;
    await this.click(LEAVE_BUTTON);
    await this.lineAfter(beforeLeave, 'LoadScene: main_scene', 10000);
    await this.lineAfter(beforeLeave, '_AutoSave', 10000);
    await this.until('the record kept in IndexedDB', () => this.browser.evaluate('(() => { const s = Module.zoStoredFiles(); return s.copies > 0 && s.settled; })()'), 10000);
    await sleep(1500);
    await this.screenshot('5-main-screen-after-the-game');

    this.step('reload: the record and the signed-in device must still be there');
    const second = await this.open('?renderer=software');
    const kept = await this.loadedRecord(second.from);
    let record;
    try {
      record = JSON.parse(kept);
    } catch {
      throw new Error(`after the reload the stored record is not JSON: "${kept}"`);
    }
    if (!(record.TotalWaves >= 1)) throw new Error(`after the reload the record shows no game played: ${kept}`);
    this.figures.keptRecord = kept;
    // The game-services platform's own database was kept too: the device signs in by itself.
    await this.lineAfter(second.from, 'GameServices: sign-in result Success', 30000);
    await this.lineAfter(second.from, MAIN_SCREEN_SHOWN, 30000);
    // Signed in at once, the main screen is there within frames, under the splash that stays for
    // 1.6 s from the start and then dissolves for 0.5 s.
    await sleep(2500);
    await this.screenshot('6-main-screen-after-reload');

    this.step(`the autopilot plays ${playSeconds * 2} s (SDL's WebGL renderer)`);
    const third = await this.open('?autopilot=1');
    this.figures.firstFrameWebGlMs = Math.round(third.firstFrame);
    await this.lineAfter(third.from, 'LoadScene: endless_scene', 30000);
    await sleep(1000);
    this.figures.autopilotWebGlFps = await this.framesPerSecond(playSeconds * 2000);
    await this.screenshot('7-autopilot-webgl');

    this.step(`the autopilot plays ${playSeconds * 2} s (SDL software renderer)`);
    const fourth = await this.open('?autopilot=1&renderer=software');
    await this.lineAfter(fourth.from, 'LoadScene: endless_scene', 30000);
    await sleep(1000);
    this.figures.autopilotSoftwareFps = await this.framesPerSecond(playSeconds * 2000);
    await this.screenshot('8-autopilot-software');

    this.step('a landscape window: the field stays whole, centred between bars');
    await this.browser.send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false });
    await sleep(1000);
    await this.screenshot('9-landscape-1280x720');
    // The music never had to wait for a piece made between frames.
    this.figures.musicGapFrames = await this.browser.evaluate('Module._zo_music_gap_frames()');
    if (this.errors.length) throw new Error(this.errors[0]);
  }
}

const server = await serve(pageDir);
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await Browser.launch({ width, height });
const check = new Check(browser, base);
let failure = null;
try {
  await browser.send('Runtime.enable');
  await browser.send('Log.enable');
  await browser.send('Page.enable');
  await browser.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
  await browser.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
  await check.run();
} catch (error) {
  failure = error;
  await check.screenshot('failure').catch(() => {});
} finally {
  await browser.close();
  server.close();
  mkdirSync(outDir, { recursive: true });
  writeFileSync(join(outDir, 'console.log'), check.log.join('\n') + '\n');
}
const sizes = ['zeltaorvo.wasm', 'zeltaorvo.data', 'zeltaorvo.js'].map((f) => `${f} ${readFileSync(join(pageDir, f)).length} bytes`);
console.log(`web-check: ${sizes.join(', ')}`);
for (const [name, value] of Object.entries(check.figures))
  console.log(`web-check: ${name} = ${typeof value === 'number' ? value.toFixed(1) : value}`);
if (failure) {
  console.error(`web-check: FAILED: ${failure.message}`);
  console.error(`web-check: the page's console is in ${join(outDir, 'console.log')}`);
  process.exit(1);
}
console.log('web-check: passed');
