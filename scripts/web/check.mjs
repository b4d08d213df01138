// Plays the web build in headless Chromium (puppeteer-core driving Debian's chromium) as players
// would, and checks what they get. Three passes:
//
// - the desktop pass (a 540 x 960 window, mouse and keys): the sign-in prompt, the main screen,
//   PLAY, a game played with a finger, the pause dialog, a hidden page, leaving, a reload that must
//   keep the record and the signed-in device, the autopilot with SDL's WebGL and software
//   renderers, a landscape window;
// - the phone pass (a 390 x 844 phone at three pixels a point, touch only, the network throttled
//   to 10 Mbit/s with 40 ms of latency): the first visit and what it downloads before its first
//   frame, sound unlocked by the first touch, the service worker, installability, a repeat visit,
//   a start with the network off, then with the CPU throttled 4x a game steered by one finger while
//   a second one taps pause, the frame times, a phone turned sideways;
// - the services pass: a services server and PostgreSQL of its own on loopback, a desktop
//   `zeltaorvo` account, and the page joining it by its link code;
// then Lighthouse on the page, and the page opened from file://.
//
// Fails on any error: the page's console, an exception, the browser's own error log, and every
// error line of the program's log.
//
//     node scripts/web/check.mjs [--page DIR] [--out DIR] [--seconds S] [--skip-lighthouse] [--strict]
//                                [--only desktop|phone|services|lighthouse|file]
//
// The goals on sizes, installability and Lighthouse's best practices fail the check when missed;
// those on time (the first frame, the repeat visit, the slowest frames) depend on the machine and
// on what else it runs, so a miss is printed, and fails the check only with --strict.
//
// The page is served from DIR (default build/web) by scripts/web/serve.mjs on 127.0.0.1 only;
// screenshots, the page's log and Lighthouse's report go to the --out folder (default
// out/web-check). Prints the figures it measured.
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, chownSync, existsSync } from 'node:fs';
import net from 'node:net';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import puppeteer from 'puppeteer-core';

import { createWebServer } from './serve.mjs';

const args = process.argv.slice(2);
function option(name, fallback) {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
}
const pageDir = resolve(option('--page', 'build/web'));
const outDir = resolve(option('--out', 'out/web-check'));
const playSeconds = Number(option('--seconds', '6'));
const skipLighthouse = args.includes('--skip-lighthouse');
const strict = args.includes('--strict');
// One pass only (desktop, phone, services, lighthouse or file), while working on it.
const onlyPass = option('--only', '');

// Points of the game's 540 x 960 field (its interface's own units).
const PLAY_BUTTON = { x: 270, y: 640 };  // inside the button with or without the ad banner below
const SIGN_IN_BUTTON = { x: 155, y: 876 };  // the game-services platform's prompt
const CONTINUE_BUTTON = { x: 270, y: 500 };  // the pause dialog's
const LEAVE_BUTTON = { x: 270, y: 600 };
const PAUSE_BUTTON = { x: 492, y: 46 };  // the game's top bar, at its right end
// The main screen's ship selector shows its first ship.
const MAIN_SCREEN_SHOWN = '_SelectShip 0';

// The phone: a 390 x 844 screen at three pixels a point, and its network.
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const PHONE_USER_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36';
const PHONE_NETWORK = { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 };
const CPU_SLOWDOWN = 4;

// Goals.
const FIRST_VISIT_BYTES = 2.5e6;
const FIRST_VISIT_MS = 1500;
const REPEAT_VISIT_MS = 300;
const FRAME_MS = 1000 / 60;
// The services pass also checks that the score of a game played on the phone goes to the server
// with its recorded run, which the server verifies before the score ranks.
const VERIFIED_RUNS = true;

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/// The browser to start: $ZO_CHROMIUM, else chromium or chromium-browser on PATH.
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

/// A fresh headless browser with an empty profile of its own. `autoplay`: sound may start without
/// a touch (the desktop pass; the phone pass checks that the first touch unlocks it).
async function launch({ width, height, autoplay }) {
  const profile = mkdtempSync(join(tmpdir(), 'zo-chromium-'));
  const flags = [
    '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync',
    // WebGL on the CPU: headless has no GPU.
    '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
    // Hidden or idle pages are not slowed down.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
    `--window-size=${width},${height}`,
  ];
  if (autoplay) flags.push('--autoplay-policy=no-user-gesture-required');
  // The sandbox cannot start as root; a user's browser keeps it.
  if (process.getuid?.() === 0) flags.unshift('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, pipe: true, userDataDir: profile, args: flags,
    defaultViewport: null, protocolTimeout: 120000,
  });
  browser.zoProfile = profile;
  return browser;
}

async function close(browser) {
  if (!browser) return;
  await browser.close().catch(() => browser.process()?.kill('SIGKILL'));
  rmSync(browser.zoProfile, { recursive: true, force: true });
}

class Check {
  constructor() {
    this.log = [];     // every console line, for the log file
    this.errors = [];  // the lines that fail the check
    this.figures = {};
    this.failedGoals = [];
  }

  step(text) {
    console.log(`web-check: ${text}`);
    this.log.push(`-- ${text}`);
  }

  figure(name, value) {
    this.figures[name] = value;
  }

  /// Records a goal, met or not: a missed goal fails the check at the end, one on time only with
  /// --strict.
  goal(name, met, text, { onTime = false } = {}) {
    this.figures[name] = `${text}${met ? '' : '  (goal missed)'}`;
    if (!met && (strict || !onTime)) this.failedGoals.push(`${name}: ${text}`);
  }

  /// Opens a tab of `browser`, its console and errors followed.
  async newPage(browser, name) {
    const page = await browser.newPage();
    const cdp = await page.createCDPSession();
    const tag = name ? `${name} ` : '';
    page.on('console', (message) => {
      const type = message.type();
      const text = message.text();
      this.log.push(`[${tag}${type}] ${text}`);
      // The program's own error lines arrive as warnings when its page maps them otherwise.
      // A services server answers 404 for what is not there yet (no account, no saved game): the
      // browser logs those answers as failed loads.
      const expected = this.expectNetworkErrors && /^Failed to load resource/.test(text);
      if (!expected && (type === 'error' || type === 'assert' || /^(error: |zeltaorvo: )/.test(text))) this.errors.push(`console: ${text}`);
    });
    page.on('pageerror', (error) => {
      this.log.push(`[${tag}exception] ${error.message}`);
      this.errors.push(`exception: ${error.message}`);
    });
    await cdp.send('Log.enable');
    cdp.on('Log.entryAdded', ({ entry }) => {
      if (entry.level !== 'error') return;
      const text = `${entry.text}${entry.url ? ` (${entry.url})` : ''}`;
      this.log.push(`[${tag}browser error] ${text}`);
      if (!(this.expectNetworkErrors && entry.source === 'network')) this.errors.push(`browser: ${text}`);
    });
    return { page, cdp };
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

  async screenshot(page, name) {
    await page.screenshot({ path: join(outDir, `${name}.png`), captureBeyondViewport: false });
    this.step(`screenshot ${join(outDir, name)}.png`);
  }

  /// Opens the page at `query` and waits for its first frame; the time to it in ms from the start
  /// of the navigation.
  async open(page, query, ms = 60000) {
    const from = this.log.length;
    await page.goto(`${this.base}/${query}`, { waitUntil: 'domcontentloaded', timeout: ms });
    const firstFrame = await this.until('first frame', () => page.evaluate('window.Module && Module.firstFrameMs'), ms);
    return { firstFrame, from };
  }

  /// The frames the page runs per second over `ms`, measured from the program's frame count, the
  /// milliseconds each of them took on average, the longest of them, and the milliseconds a frame
  /// spent making music ahead of need (the page has no threads), on average and at most.
  async framesPerSecond(page, ms, during = async () => sleep(ms)) {
    const read = () => page.evaluate('[Module._zo_frames_run(), Module._zo_frames_busy_ms(), Module._zo_frames_longest_ms(), Module._zo_frames_music_ms(), Module._zo_music_longest_ms()]');
    const [f0, busy0, , music0] = await read();
    const t0 = Date.now();
    await during();
    const [f1, busy1, longest, music1, longestMusic] = await read();
    const fps = (f1 - f0) / ((Date.now() - t0) / 1000);
    const frames = Math.max(1, f1 - f0);
    return `${fps.toFixed(1)} frames/s, ${((busy1 - busy0) / frames).toFixed(2)} ms a frame (longest ${longest.toFixed(1)} ms, music ${((music1 - music0) / frames).toFixed(2)} ms a frame, at most ${longestMusic.toFixed(1)} ms)`;
  }

  /// The stored progress record the program read at its start (empty text when there was none).
  async loadedRecord(from) {
    const line = await this.lineAfter(from, 'KeyValues: ZELTA_ORVO_GAME_PROGRESS =', 30000);
    return line.slice(line.indexOf('=') + 1).trim();
  }

  /// Makes the page hidden (as another tab in front of it would) or visible again; the state of
  /// the page's sound afterwards.
  setHidden(page, hidden) {
    return page.evaluate(`(async () => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => ${hidden} });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => '${hidden ? 'hidden' : 'visible'}' });
      document.dispatchEvent(new Event('visibilitychange'));
      await new Promise((done) => setTimeout(done, 300));
      return Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'no sound';
    })()`);
  }

  // ---------------------------------------------------------------------------------------------
  /// The desktop pass: mouse and keys in a 540 x 960 window, where a point of the field is a point
  /// of the page.
  async desktop() {
    const width = 540;
    const height = 960;
    const browser = (this.browser = await launch({ width, height, autoplay: true }));
    const { page, cdp } = await this.newPage(browser, 'desktop');
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
    const click = async ({ x, y }) => page.mouse.click(x, y);
    const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
    // A finger swept left and right over the field: the ship follows it and fires by itself.
    const sweep = async (ms) => {
      await touch('touchStart', 270, 820);
      const start = Date.now();
      while (Date.now() - start < ms) {
        const t = (Date.now() - start) / 1000;
        await touch('touchMove', Math.round(270 + 180 * Math.sin(t * 1.7)), Math.round(800 - 60 * Math.sin(t * 0.9)));
        await sleep(50);
      }
      await touch('touchEnd');
    };

    this.step('desktop: opening the page (SDL software renderer)');
    const first = await this.open(page, '?renderer=software');
    this.figure('desktopFirstFrameMs', Math.round(first.firstFrame));
    const fresh = await this.loadedRecord(first.from);
    if (fresh !== '') throw new Error(`a fresh browser profile read a stored record: ${fresh}`);
    // A new device: the game-services platform asks once whether to sign in.
    await this.lineAfter(first.from, 'GameServices: sign-in (CanPromptOnce)', 30000);
    await sleep(1500);
    await this.screenshot(page, '0-sign-in-prompt');
    await click(SIGN_IN_BUTTON);
    await this.lineAfter(first.from, MAIN_SCREEN_SHOWN, 30000);
    await sleep(1500);  // the main screen's entrance
    this.figure('mainScreenFps', await this.framesPerSecond(page, 3000));
    await this.screenshot(page, '1-main-screen');

    this.step('desktop: PLAY');
    const beforePlay = this.log.length;
    await click(PLAY_BUTTON);
    await this.lineAfter(beforePlay, 'LoadScene: endless_scene', 10000);
    await sleep(1000);
    this.figure('gameFps', await this.framesPerSecond(page, playSeconds * 1000, () => sweep(playSeconds * 1000)));
    await this.screenshot(page, '2-game');

    this.step('desktop: pause (Escape), continue, hide the page (it pauses the game and its sound), leave the game');
    await page.keyboard.press('Escape');
    await sleep(800);
    await this.screenshot(page, '3-paused');
    await click(CONTINUE_BUTTON);
    await sleep(1000);
    const sound = await this.setHidden(page, true);
    if (sound !== 'suspended' && sound !== 'no sound') throw new Error(`the sound went on in a hidden page (${sound})`);
    await sleep(800);
    if ((await page.evaluate('Module._zo_time_scale()')) !== 0) throw new Error('a hidden page did not pause the game');
    await this.screenshot(page, '4-paused-by-the-hidden-page');
    await this.setHidden(page, false);
    await sleep(300);
    const beforeLeave = this.log.length;
    await click(LEAVE_BUTTON);
    await this.lineAfter(beforeLeave, 'LoadScene: main_scene', 10000);
    await this.lineAfter(beforeLeave, '_AutoSave', 10000);
    await this.until('the record kept in IndexedDB', () => page.evaluate('(() => { const s = Module.zoStoredFiles(); return s.copies > 0 && s.settled; })()'), 10000);
    // The game just left is kept as a run: its file goes to the out folder, for the desktop's
    // verify to replay (scripts/web-check.sh).
    const run = await page.evaluate(`(() => {
      try {
        const dir = zoDataDir + '/runs';
        const names = Module.FS.readdir(dir).filter((n) => n.endsWith('.zrun'));
        if (names.length === 0) return '';
        let text = '';
        for (const b of Module.FS.readFile(dir + '/' + names.sort().pop())) text += String.fromCharCode(b);
        return btoa(text);
      } catch (e) {
        return '';
      }
    })()`);
    if (run) writeFileSync(join(outDir, 'browser-run.zrun'), Buffer.from(run, 'base64'));
    else console.log('web-check: warning: the game that was left is not kept as a run');
    await sleep(1500);
    await this.screenshot(page, '5-main-screen-after-the-game');

    this.step('desktop: reload: the record and the signed-in device must still be there');
    const second = await this.open(page, '?renderer=software');
    const kept = await this.loadedRecord(second.from);
    let record;
    try {
      record = JSON.parse(kept);
    } catch {
      throw new Error(`after the reload the stored record is not JSON: "${kept}"`);
    }
    if (!(record.TotalWaves >= 1)) throw new Error(`after the reload the record shows no game played: ${kept}`);
    this.figure('keptRecord', kept);
    // The game-services platform's own database was kept too: the device signs in by itself.
    await this.lineAfter(second.from, 'GameServices: sign-in result Success', 30000);
    await this.lineAfter(second.from, MAIN_SCREEN_SHOWN, 30000);
    // Signed in at once, the main screen is there within frames, under the splash that stays for
    // 1.6 s from the start and then dissolves for 0.5 s.
    await sleep(2500);
    await this.screenshot(page, '6-main-screen-after-reload');

    this.step(`desktop: the autopilot plays ${playSeconds * 2} s (SDL's WebGL renderer)`);
    const third = await this.open(page, '?autopilot=1&renderer=gpu');
    this.figure('desktopFirstFrameWebGlMs', Math.round(third.firstFrame));
    await this.lineAfter(third.from, 'LoadScene: endless_scene', 30000);
    await sleep(1000);
    this.figure('autopilotWebGlFps', await this.framesPerSecond(page, playSeconds * 2000));
    await this.screenshot(page, '7-autopilot-webgl');

    this.step(`desktop: the autopilot plays ${playSeconds * 2} s (SDL software renderer)`);
    const fourth = await this.open(page, '?autopilot=1&renderer=software');
    await this.lineAfter(fourth.from, 'LoadScene: endless_scene', 30000);
    await sleep(1000);
    this.figure('autopilotSoftwareFps', await this.framesPerSecond(page, playSeconds * 2000));
    await this.screenshot(page, '8-autopilot-software');

    this.step('desktop: a landscape window: the field stays whole, centred between bars');
    await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    await sleep(1000);
    await this.screenshot(page, '9-landscape-1280x720');
    // The music never had to wait for a piece made between frames.
    this.figure('musicGapFrames', await page.evaluate('Module._zo_music_gap_frames()'));
    if (this.errors.length) throw new Error(this.errors[0]);
    await close(browser);
    this.browser = null;
  }

  // ---------------------------------------------------------------------------------------------
  /// The phone pass.
  async phone() {
    const browser = (this.browser = await launch({ width: PHONE.width, height: PHONE.height, autoplay: false }));
    const { page, cdp } = await this.newPage(browser, 'phone');
    await page.setUserAgent(PHONE_USER_AGENT);
    await page.setViewport(PHONE);
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', PHONE_NETWORK);
    // Counts the vibrations the page asks for.
    await page.evaluateOnNewDocument(() => {
      window.zoVibrations = 0;
      const vibrate = navigator.vibrate ? navigator.vibrate.bind(navigator) : () => true;
      navigator.vibrate = (pattern) => {
        window.zoVibrations++;
        return vibrate(pattern);
      };
    });

    // The bytes each request brought (headers included), by the time it was sent.
    const requests = new Map();
    cdp.on('Network.requestWillBeSent', ({ requestId, wallTime, request }) => {
      requests.set(requestId, { wallTime, url: request.url, bytes: 0 });
    });
    cdp.on('Network.loadingFinished', ({ requestId, encodedDataLength }) => {
      const r = requests.get(requestId);
      if (r) r.bytes = encodedDataLength;
    });
    // What the page downloaded before its first frame, and of which files.
    const transferredBefore = async (firstFrame) => {
      const origin = await page.evaluate('performance.timeOrigin');
      const end = (origin + firstFrame) / 1000;
      const list = [...requests.values()].filter((r) => r.wallTime >= origin / 1000 - 1 && r.wallTime <= end);
      const bytes = list.reduce((sum, r) => sum + r.bytes, 0);
      const files = list.map((r) => `${new URL(r.url).pathname.slice(1) || '/'} ${r.bytes}`).join(', ');
      requests.clear();
      return { bytes, files };
    };

    // Field points to the page's: the 9:16 field fills the phone's width, between bars.
    const scale = Math.min(PHONE.width / 540, PHONE.height / 960);
    const offset = { x: (PHONE.width - 540 * scale) / 2, y: (PHONE.height - 960 * scale) / 2 };
    const at = ({ x, y }) => ({ x: offset.x + x * scale, y: offset.y + y * scale });
    const fingers = new Map();  // id -> point, the fingers on the screen
    const touches = (type) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: [...fingers].map(([id, p]) => ({ id, ...p, radiusX: 4, radiusY: 4, force: 1 })) });
    const fingerDown = async (id, point) => {
      fingers.set(id, at(point));
      await touches('touchStart');
    };
    const fingerMove = async (id, point) => {
      fingers.set(id, at(point));
      await touches('touchMove');
    };
    const fingerUp = async (id) => {
      const point = fingers.get(id);
      fingers.delete(id);
      // A touchEnd lists the fingers lifted.
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [{ id, ...point }] });
      return point;
    };
    const tap = async (point, id = 9) => {
      await fingerDown(id, point);
      await sleep(80);
      await fingerUp(id);
    };
    // The splash stays over the main screen for 2.1 s of the game's time (its frames, which a
    // slow browser runs fewer of), taking the first tap: taps wait until it has gone.
    const settled = () => this.until('the splash held over the main screen to go', () => page.evaluate('Module._zo_frames_run() >= 150'), 60000);
    const soundState = () => page.evaluate('Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "no sound"');
    const timeScale = () => page.evaluate('Module._zo_time_scale()');

    this.step('phone: the first visit (10 Mbit/s, 40 ms latency)');
    const first = await this.open(page, '');
    const firstBytes = await transferredBefore(first.firstFrame);
    this.goal('phoneFirstVisitBytes', firstBytes.bytes <= FIRST_VISIT_BYTES, `${firstBytes.bytes} bytes before the first frame (${firstBytes.files})`);
    this.goal('phoneFirstVisitMs', first.firstFrame <= FIRST_VISIT_MS, `${Math.round(first.firstFrame)} ms to the first frame`, { onTime: true });
    const canvas = await page.evaluate('[canvas.width, canvas.height, devicePixelRatio]');
    if (canvas[0] !== PHONE.width * 3 || canvas[1] !== PHONE.height * 3)
      throw new Error(`the canvas has ${canvas[0]} x ${canvas[1]} pixels on a ${PHONE.width} x ${PHONE.height} screen at ${canvas[2]} pixels a point`);
    this.figure('phoneCanvas', `${canvas[0]} x ${canvas[1]} pixels (device pixel ratio ${canvas[2]}), drawn by ${await page.evaluate('Module.zoRenderer === "gpu" ? "WebGL" : "the software renderer (WebGL would be drawn on the CPU)"')}`);
    await this.lineAfter(first.from, 'GameServices: sign-in (CanPromptOnce)', 30000);
    const soundBefore = await soundState();
    await sleep(1500);
    await this.screenshot(page, 'phone-0-sign-in-prompt');
    await tap(SIGN_IN_BUTTON);
    await this.lineAfter(first.from, MAIN_SCREEN_SHOWN, 30000);
    const soundAfter = await this.until('the sound after the first touch', async () => {
      const s = await soundState();
      return s === 'running' || s === 'no sound' ? s : null;
    }, 5000).catch(() => 'still suspended');
    if (soundAfter !== 'running') throw new Error(`the first touch did not start the sound (${soundBefore} before it, ${soundAfter} after)`);
    this.figure('phoneSound', `${soundBefore} before the first touch, ${soundAfter} after it`);
    this.figure('phoneFullscreenOnFirstTap', await page.evaluate('document.fullscreenElement ? "yes" : "no (the browser refused)"'));
    await sleep(1500);
    await this.screenshot(page, 'phone-1-main-screen');

    this.step('phone: the service worker and installability');
    await this.until('the service worker', () => page.evaluate('navigator.serviceWorker.getRegistration().then((r) => r && r.active && r.active.state === "activated")'), 60000);
    const { installabilityErrors: installErrors } = await cdp.send('Page.getInstallabilityErrors');
    const installability = installErrors.map((e) => `${e.errorId}${e.errorArguments.length ? ` (${e.errorArguments.map((a) => `${a.name}=${a.value}`).join(', ')})` : ''}`);
    this.goal('phoneInstallable', installability.length === 0, installability.length ? installability.join('; ') : 'no installability errors');
    const manifest = await cdp.send('Page.getAppManifest');
    if (manifest.errors.length) throw new Error(`the manifest has errors: ${manifest.errors.map((e) => e.message).join('; ')}`);

    this.step('phone: the repeat visit');
    const repeat = await this.open(page, '');
    const repeatBytes = await transferredBefore(repeat.firstFrame);
    this.goal('phoneRepeatVisitMs', repeat.firstFrame <= REPEAT_VISIT_MS, `${Math.round(repeat.firstFrame)} ms to the first frame, ${repeatBytes.bytes} bytes from the network`, { onTime: true });
    if (!(await page.evaluate('!!navigator.serviceWorker.controller'))) throw new Error('the repeat visit is not served by the service worker');
    await this.lineAfter(repeat.from, MAIN_SCREEN_SHOWN, 30000);

    this.step('phone: a start with the network off (the server stopped too)');
    this.server.close();
    this.server.closeAllConnections();
    await cdp.send('Network.emulateNetworkConditions', { ...PHONE_NETWORK, offline: true });
    this.expectNetworkErrors = true;  // what the page asks of the network fails, and says so
    const offline = await this.open(page, '');
    await this.lineAfter(offline.from, MAIN_SCREEN_SHOWN, 30000);
    this.figure('phoneOfflineStartMs', Math.round(offline.firstFrame));
    await settled();
    await sleep(500);
    await this.screenshot(page, 'phone-2-offline-main-screen');

    this.step(`phone: CPU ${CPU_SLOWDOWN}x slower: PLAY by touch, one finger steers while a second taps pause`);
    await page.emulateCPUThrottling(CPU_SLOWDOWN);
    const beforePlay = this.log.length;
    await tap(PLAY_BUTTON);
    await this.lineAfter(beforePlay, 'LoadScene: endless_scene', 20000);
    await sleep(1500);
    await page.evaluate('Module._zo_frames_slowest_ms(0, 1)');  // counts from here
    const steer = async (ms) => {
      const start = Date.now();
      while (Date.now() - start < ms) {
        const t = (Date.now() - start) / 1000;
        await fingerMove(1, { x: Math.round(270 + 180 * Math.sin(t * 1.7)), y: Math.round(800 - 60 * Math.sin(t * 0.9)) });
        await sleep(50);
      }
    };
    await fingerDown(1, { x: 270, y: 820 });
    const gameFps = await this.framesPerSecond(page, playSeconds * 1000, () => steer(playSeconds * 1000));
    const slowest = await page.evaluate('[Module._zo_frames_slowest_ms(0.01, 0), Module._zo_frames_slowest_ms(0, 1)]');
    this.figure('phoneGameFps', gameFps);
    this.goal('phoneSlowestFrames', slowest[1] < FRAME_MS, `the slowest 1 % of frames took ${slowest[0].toFixed(1)} ms or more, the longest ${slowest[1].toFixed(1)} ms`, { onTime: true });
    await this.screenshot(page, 'phone-3-game-by-touch');
    if ((await timeScale()) !== 1) throw new Error('the game is not running while a finger steers');
    // The second finger taps pause while the first stays down.
    await fingerDown(2, PAUSE_BUTTON);
    await sleep(100);
    await fingerUp(2);
    await this.until('the game paused by the second finger', async () => (await timeScale()) === 0, 3000);
    await sleep(600);
    await this.screenshot(page, 'phone-4-paused-by-a-second-finger');
    await fingerUp(1);
    await tap(CONTINUE_BUTTON);
    await this.until('the game going on', async () => (await timeScale()) === 1, 5000);
    this.figure('phoneVibrations', await page.evaluate('window.zoVibrations'));

    this.step('phone: turned sideways: the game pauses, its sound stops, the page says to turn it back');
    await page.emulateCPUThrottling(1);
    await page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: true });
    await this.until('the game paused by the turn', async () => (await timeScale()) === 0, 5000);
    const turned = await page.evaluate('[document.getElementById("turn").classList.contains("shown"), Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "no sound"]');
    if (!turned[0]) throw new Error('a phone turned sideways shows no word to turn it back');
    if (turned[1] === 'running') throw new Error('the sound went on in a phone turned sideways');
    await sleep(500);
    await this.screenshot(page, 'phone-5-turned-sideways');
    await page.setViewport(PHONE);
    await sleep(800);
    if (await page.evaluate('document.getElementById("turn").classList.contains("shown")')) throw new Error('the word to turn the phone stays once it is upright');
    await this.screenshot(page, 'phone-6-upright-again');
    if (this.errors.length) throw new Error(this.errors[0]);
    this.expectNetworkErrors = false;
    await close(browser);
    this.browser = null;
  }

  // ---------------------------------------------------------------------------------------------
  /// Lighthouse on the page, as a phone (its own emulation and simulated throttling) in a fresh
  /// browser; a best-practices audit that fails fails the check.
  async lighthouse() {
    this.step('Lighthouse 12 on the page (performance, accessibility, best practices)');
    const { default: lighthouse } = await import('lighthouse');
    const browser = (this.browser = await launch({ width: PHONE.width, height: PHONE.height, autoplay: false }));
    const page = await browser.newPage();
    const result = await lighthouse(`${this.base}/`, {
      output: 'html', logLevel: 'error', onlyCategories: ['performance', 'accessibility', 'best-practices'],
      maxWaitForLoad: 30000,
    }, undefined, page);
    writeFileSync(join(outDir, 'lighthouse.html'), result.report);
    const lhr = result.lhr;
    if (lhr.runtimeError) throw new Error(`Lighthouse: ${lhr.runtimeError.code}: ${lhr.runtimeError.message}`);
    // Audits not passed; those of no weight in the category's score are listed apart.
    const failing = (category, scored) => category.auditRefs
      .filter((ref) => (ref.weight > 0) === scored)
      .map((ref) => lhr.audits[ref.id])
      .filter((a) => a.score !== null && a.score < 1 && !['notApplicable', 'informative', 'manual'].includes(a.scoreDisplayMode));
    const names = (audits) => audits.map((a) => `${a.id}${a.displayValue ? ` (${a.displayValue})` : ''}`).join(', ');
    for (const id of ['performance', 'accessibility', 'best-practices']) {
      const category = lhr.categories[id];
      const failed = failing(category, true);
      const unscored = failing(category, false);
      const text = `${Math.round(category.score * 100)}${failed.length ? `; not passed: ${names(failed)}` : ''}` +
        `${unscored.length ? `; not passed, of no weight: ${names(unscored)}` : ''}`;
      if (id === 'best-practices') this.goal('lighthouseBestPractices', failed.length === 0, text);
      else this.figure(`lighthouse${id[0].toUpperCase()}${id.slice(1)}`, text);
    }
    const metric = (id) => lhr.audits[id]?.displayValue || '-';
    this.figure('lighthouseMetrics', `first contentful paint ${metric('first-contentful-paint')}, largest contentful paint ${metric('largest-contentful-paint')}, total blocking time ${metric('total-blocking-time')}, speed index ${metric('speed-index')}`);
    this.step(`Lighthouse's report: ${join(outDir, 'lighthouse.html')}`);
    await close(browser);
    this.browser = null;
  }

  /// One account with the desktop: a services server (zeltaorvo-server on a PostgreSQL of its own,
  /// both on loopback, answering the page's origin with CORS headers), a desktop `zeltaorvo` signed
  /// in to it that shows a link code, and the page on a phone (?services=URL) joining that account
  /// by "I have a code" and the on-screen keys; a reload keeps the phone signed in.
  async services() {
    const serverBin = resolve(process.env.ZO_SERVER_BIN || 'build/dev/src/server/zeltaorvo-server');
    const gameBin = resolve(process.env.ZO_GAME_BIN || 'build/dev/src/app/zeltaorvo');
    const pgBin = ['17', '16', '15'].map((v) => `/usr/lib/postgresql/${v}/bin`).find((d) => existsSync(`${d}/initdb`));
    if (!existsSync(serverBin) || !existsSync(gameBin) || !pgBin) {
      const missing = !pgBin ? 'PostgreSQL' : !existsSync(serverBin) ? serverBin : gameBin;
      this.figure('servicesPass', `skipped: no ${missing} (./test builds the programs; scripts/setup.sh installs PostgreSQL)`);
      return;
    }
    this.step('services: a server on loopback, a desktop account, the phone joining it by code');
    const work = mkdtempSync(join(tmpdir(), 'zo-web-services-'));
    this.servicesWork = work;
    chmodSync(work, 0o711);  // PostgreSQL's user reaches its own folder inside
    // PostgreSQL refuses to run as root: it runs as nobody, in a folder of its own.
    const asUser = process.getuid?.() === 0 ? ['runuser', '-u', 'nobody', '--'] : [];
    const run = (argv, options = {}) => execFileSync(argv[0], argv.slice(1), { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], ...options });
    const freePort = () => new Promise((done) => {
      const probe = net.createServer();
      probe.listen(0, '127.0.0.1', () => {
        const { port } = probe.address();
        probe.close(() => done(port));
      });
    });
    const pgDir = join(work, 'pg');
    mkdirSync(pgDir);
    if (asUser.length) chownSync(pgDir, 65534, 65534);
    const pgPort = await freePort();
    run([...asUser, `${pgBin}/initdb`, '-D', join(pgDir, 'data'), '-A', 'trust', '-U', 'zo']);
    run([...asUser, `${pgBin}/pg_ctl`, '-D', join(pgDir, 'data'), '-l', join(pgDir, 'log'), '-w', '-o',
      `-p ${pgPort} -k ${pgDir} -c listen_addresses=127.0.0.1`, 'start']);
    this.stopPostgres = () => run([...asUser, `${pgBin}/pg_ctl`, '-D', join(pgDir, 'data'), '-m', 'fast', '-w', 'stop']);
    writeFileSync(join(work, 'database-url'), `postgresql://zo@127.0.0.1:${pgPort}/postgres\n`, { mode: 0o600 });
    const serverLog = (this.servicesLog = []);
    const server = spawn(serverBin, ['--database-url-file', join(work, 'database-url'), '--port', '0',
      '--port-file', join(work, 'port'), '--cors-origin', this.base], { stdio: ['ignore', 'ignore', 'pipe'] });
    this.servicesServer = server;
    server.stderr.on('data', (chunk) => serverLog.push(...chunk.toString().split('\n').filter(Boolean)));
    await this.until('the services server listening', async () => existsSync(join(work, 'port')) && readFileSync(join(work, 'port'), 'utf8').trim(), 30000);
    // A verifier replays the runs that come with score reports, with the desktop's program of the
    // same code (the page's build id is the desktop's).
    const verifierBin = resolve(process.env.ZO_VERIFIER_BIN || 'build/dev/src/server/zeltaorvo-verifier');
    if (existsSync(verifierBin)) {
      const verifierLog = (this.verifierLog = []);
      this.verifier = spawn(verifierBin, ['--database-url-file', join(work, 'database-url'), '--game', gameBin,
        '--scratch-dir', work], { stdio: ['ignore', 'ignore', 'pipe'] });
      this.verifier.stderr.on('data', (chunk) => verifierLog.push(...chunk.toString().split('\n').filter(Boolean)));
    }
    const url = `http://127.0.0.1:${readFileSync(join(work, 'port'), 'utf8').trim()}`;

    // The desktop: signs in (the autopilot answers the prompt), plays a game and leaves it, which
    // writes its saved game to the account and reports its score; then it shows a link code.
    const desktopData = join(work, 'desktop');
    writeFileSync(join(work, 'desktop.scenario'), 'at 12s click pause_button\nat 12.02s click leave_button\nat 15s quit\n');
    run([gameBin, '--headless', '--autopilot', '--data-dir', desktopData, '--services-url', url, '--scenario',
      join(work, 'desktop.scenario'), '--log', join(work, 'desktop.log'), '--quiet']);
    const desktopLog = readFileSync(join(work, 'desktop.log'), 'utf8');
    writeFileSync(join(outDir, 'services-desktop.log'), desktopLog);
    if (!/^.*Login successful!/m.test(desktopLog)) throw new Error('the desktop did not sign in to the services server');
    if (!/^\[Info\] Game .* written$/m.test(desktopLog)) throw new Error('the desktop\'s game left no saved game on the server');
    const desktopRecord = JSON.parse(run([gameBin, '--data-dir', desktopData, 'progress', 'export']));
    if (!(desktopRecord.TotalWaves >= 1)) throw new Error(`the desktop's record shows no game: ${JSON.stringify(desktopRecord)}`);
    const desktop = JSON.parse(run([gameBin, '--data-dir', desktopData, '--services-url', url, 'services', 'show']));
    const code = run([gameBin, '--data-dir', desktopData, '--services-url', url, 'services', 'link-code']).trim().split('\n').pop();
    if (!/^[A-HJ-NP-Z2-9]{8}$/.test(code)) throw new Error(`the desktop showed no link code: "${code}"`);

    const browser = (this.browser = await launch({ width: PHONE.width, height: PHONE.height, autoplay: true }));
    const { page, cdp } = await this.newPage(browser, 'services');
    await page.setViewport({ ...PHONE, deviceScaleFactor: 1 });
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    const scale = Math.min(PHONE.width / 540, PHONE.height / 960);
    const offset = { x: (PHONE.width - 540 * scale) / 2, y: (PHONE.height - 960 * scale) / 2 };
    const tap = async ({ x, y }) => {
      const point = { id: 5, x: offset.x + x * scale, y: offset.y + y * scale };
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
      await sleep(100);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [point] });
      await sleep(200);
    };
    this.expectNetworkErrors = true;
    const opened = await this.open(page, `?services=${encodeURIComponent(url)}`);
    await this.lineAfter(opened.from, 'GameServices: services server active', 30000);
    await this.lineAfter(opened.from, 'GameServices: sign-in (CanPromptOnce)', 30000);
    await sleep(1500);
    await tap({ x: 270, y: 804 });  // "I have a code", under the prompt's two buttons
    await sleep(800);
    await this.screenshot(page, 'services-0-code-entry');
    // The on-screen keys: the code's alphabet, eight to a row.
    const alphabet = 'ABCDEFGHJKMNPQRSTUVWXYZ23456789';
    for (const c of code) {
      const i = alphabet.indexOf(c);
      await tap({ x: 69 + (i % 8) * 57.4, y: 448 + Math.floor(i / 8) * 60 });
    }
    await tap({ x: 388, y: 741 });  // Join
    await this.lineAfter(opened.from, 'GameServices: sign-in result Success', 20000);
    await this.lineAfter(opened.from, MAIN_SCREEN_SHOWN, 20000);
    const redeemed = serverLog.some((l) => l.includes('"route":"link_codes.redeem"') && l.includes('"status":200'));
    if (!redeemed) throw new Error('the server saw no link code redeemed');
    // The account's saved game, the desktop's, merges into the phone's fresh record.
    const merged = await this.lineAfter(opened.from, 'MergeWith: GameProgress:', 20000);
    const cloudScore = Number(/Score = (\d+)/.exec(merged)?.[1]);
    if (cloudScore !== desktopRecord.Score) throw new Error(`the phone merged a saved game of score ${cloudScore}, not the desktop's ${desktopRecord.Score}: ${merged}`);
    await sleep(1500);
    await this.screenshot(page, 'services-1-joined-with-the-desktops-progress');
    await this.until('the session kept in IndexedDB', () => page.evaluate('(() => { const s = Module.zoStoredFiles(); return s.copies > 0 && s.settled; })()'), 10000);

    this.step('services: the phone plays a game by touch and leaves it: its record holds both devices\' games');
    // A game that scores nothing posts no score: the phone plays again, three games at most.
    const finger = (type, x, y) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ id: 1, x: offset.x + x * scale, y: offset.y + y * scale }] });
    let phoneScore = 0;
    for (let game = 1; game <= 3 && phoneScore === 0; game++) {
      const beforePlay = this.log.length;
      await tap(PLAY_BUTTON);
      await this.lineAfter(beforePlay, 'LoadScene: endless_scene', 20000);
      await sleep(1000);
      await finger('touchStart', 270, 820);
      for (const start = Date.now(); Date.now() - start < playSeconds * 1000 * game;) {
        const t = (Date.now() - start) / 1000;
        await finger('touchMove', Math.round(270 + 180 * Math.sin(t * 1.7)), Math.round(800 - 60 * Math.sin(t * 0.9)));
        await sleep(50);
      }
      await finger('touchEnd');
      await tap(PAUSE_BUTTON);
      await sleep(800);
      const beforeLeave = this.log.length;
      await tap(LEAVE_BUTTON);
      await this.lineAfter(beforeLeave, 'LoadScene: main_scene', 10000);
      // The record written to the device, and the account's saved game written from it.
      const left = await this.lineAfter(beforeLeave, 'SetProgress: score = ', 10000);
      phoneScore = Number(/score = (\d+)/.exec(left)?.[1] || 0);
      await this.lineAfter(beforeLeave, '_AutoSave', 10000);
      await this.lineAfter(beforeLeave, 'SavedGameWritten', 20000);
      await this.until('the record kept in IndexedDB', () => page.evaluate('(() => { const s = Module.zoStoredFiles(); return s.copies > 0 && s.settled; })()'), 10000);
      await sleep(1500);
    }
    if (phoneScore === 0) throw new Error('three games on the phone scored nothing');
    const report = await this.phoneScoreOnTheBoard(url, desktopData);

    this.step('services: a reload signs the phone in to the same account by itself, with the merged record');
    const again = await this.open(page, `?services=${encodeURIComponent(url)}`);
    const kept = JSON.parse(await this.loadedRecord(again.from));
    if (!(kept.Score >= desktopRecord.Score && kept.TotalWaves > desktopRecord.TotalWaves))
      throw new Error(`the phone's record after its game does not hold the desktop's too: desktop ${JSON.stringify(desktopRecord)}, phone ${JSON.stringify(kept)}`);
    await this.lineAfter(again.from, 'GameServices: sign-in result Success', 20000);
    await this.lineAfter(again.from, MAIN_SCREEN_SHOWN, 20000);
    await sleep(2500);
    await this.screenshot(page, 'services-2-after-the-phones-game');
    const requests = serverLog.filter((l) => l.includes('"event":"request"') && !l.includes('"route":"preflight"')).length;
    this.figure('servicesPass', `joined ${desktop.profile.display_name}'s account (${desktop.profile.player_id}) from the page by code; ` +
      `merged the desktop's saved game (score ${desktopRecord.Score}, ${desktopRecord.TotalWaves} waves) and kept ` +
      `score ${kept.Score}, ${kept.TotalWaves} waves after a game on the phone; ${report}; ${requests} requests through CORS`);
    if (this.errors.length) throw new Error(this.errors[0]);
    this.expectNetworkErrors = false;
    await close(browser);
    this.browser = null;
  }

  /// The phone's score report after the game it left: sent
  /// with the run it recorded, the run verified by the server, and the account's row on the
  /// game's board the best of the runs it accepted (the desktop's game, played by a scenario, is
  /// bound to no one and refused). Checked when VERIFIED_RUNS is on (or ZO_WEB_CHECK_RUNS=1);
  /// otherwise only what the server saw is reported.
  async phoneScoreOnTheBoard(url, desktopData) {
    const reports = () => this.servicesLog.filter((l) => l.includes('"route":"leaderboards.report"'));
    const required = VERIFIED_RUNS || process.env.ZO_WEB_CHECK_RUNS === '1';
    if (required && !this.verifier) throw new Error('no zeltaorvo-verifier to verify the phone\'s run (./test builds it)');
    if (!required) {
      await sleep(1000);
      const statuses = reports().map((l) => /"status":(\d+)/.exec(l)?.[1]).filter(Boolean);
      return `score reports seen by the server: ${statuses.length ? statuses.join(', ') : 'none'} (their runs are not checked yet)`;
    }
    await this.until('the phone\'s score report answered 202 (its run kept)', async () => reports().some((l) => l.includes('"status":202')), 20000);
    // The account's own runs, through the desktop's session (the same account): the newest is
    // the phone's, verified in time.
    const token = readFileSync(join(desktopData, 'services-session'), 'utf8').trim();
    const api = async (path, auth) => {
      const answer = await fetch(`${url}${path}`, { headers: auth ? { Authorization: `Bearer ${token}` } : {} });
      if (!answer.ok) throw new Error(`GET ${path}: ${answer.status}`);
      return answer.json();
    };
    const runs = await this.until('the phone\'s run verified', async () => {
      const { runs: list } = await api('/v1/me/runs?limit=10', true);
      return list.length >= 1 && list.every((r) => r.status !== 'pending') ? list : null;
    }, 120000);
    const phone = runs[0];
    if (phone.status !== 'accepted') throw new Error(`the phone's run was ${phone.status} (${phone.reason || ''}, frame ${phone.firstBadFrame}); the verifier: ${(this.verifierLog || []).slice(-3).join(' ')}`);
    const accepted = runs.filter((r) => r.status === 'accepted');
    const best = Math.max(...accepted.map((r) => r.score));
    const account = JSON.parse(execFileSync(resolve(process.env.ZO_GAME_BIN || 'build/dev/src/app/zeltaorvo'),
      ['--data-dir', desktopData, '--services-url', url, 'services', 'show'], { encoding: 'utf8' }));
    const board = account.leaderboard?.[0]?.leaderboard;
    if (!board) throw new Error('the account has no row on any board');
    const { rows } = await api(`/v1/leaderboards/${encodeURIComponent(board)}?span=all&limit=100`, false);
    const row = rows.find((r) => r.playerId === account.profile.player_id);
    if (!row || row.score !== best) throw new Error(`the board's row for the account is ${JSON.stringify(row)}, not the best accepted run's score ${best}`);
    return `the phone's run (score ${phone.score}) verified and accepted; the account's row on the board: ${row.score} (the account's runs: ${runs.map((r) => `${r.score} ${r.status}`).join(', ')})`;
  }

  /// Stops what the services pass started, and removes its folder.
  async stopServices() {
    // The server and the verifier stop on SIGTERM; one still there after 10 s is killed.
    const stop = async (child) => {
      if (!child || child.exitCode !== null || child.signalCode !== null) return;
      const exited = new Promise((done) => child.once('exit', done));
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
      await exited;
      clearTimeout(timer);
    };
    await Promise.all([stop(this.servicesServer), stop(this.verifier)]);
    if (this.stopPostgres) {
      try {
        this.stopPostgres();
      } catch {
        // already stopped
      }
    }
    if (this.servicesWork) rmSync(this.servicesWork, { recursive: true, force: true });
  }

  /// The page opened from a file: it says that it must be served over HTTP, and how.
  async fromFile() {
    this.step('the page opened from file://');
    const browser = (this.browser = await launch({ width: 540, height: 960, autoplay: true }));
    const page = await browser.newPage();
    await page.goto(pathToFileURL(join(pageDir, 'index.html')).href, { waitUntil: 'load' });
    const text = await page.evaluate('document.getElementById("status").textContent');
    if (!/served over HTTP/.test(text) || !/web-serve\.sh/.test(text)) throw new Error(`opened from a file, the page says "${text}"`);
    await this.screenshot(page, 'file-url');
    await close(browser);
    this.browser = null;
  }

  async run() {
    rmSync(outDir, { recursive: true, force: true });
    mkdirSync(outDir, { recursive: true });
    const listen = () => new Promise((done) => {
      const server = createWebServer(pageDir);
      server.listen(0, '127.0.0.1', () => done(server));
    });
    this.server = await listen();
    this.base = `http://127.0.0.1:${this.server.address().port}`;
    const wanted = (pass) => !onlyPass || onlyPass === pass;
    if (wanted('desktop')) await this.desktop();
    if (wanted('phone')) {
      await this.phone();
      // The phone pass stopped the server for its offline start.
      this.server = await listen();
      this.base = `http://127.0.0.1:${this.server.address().port}`;
    }
    if (wanted('services')) await this.services();
    if (wanted('lighthouse') && !skipLighthouse) await this.lighthouse();
    if (wanted('file')) await this.fromFile();
    if (this.errors.length) throw new Error(this.errors[0]);
  }
}

const check = new Check();
const started = Date.now();
let failure = null;
try {
  await check.run();
} catch (error) {
  failure = error;
  const pages = check.browser ? await check.browser.pages().catch(() => []) : [];
  if (pages.length) await check.screenshot(pages[pages.length - 1], 'failure').catch(() => {});
} finally {
  await close(check.browser);
  await check.stopServices();
  check.server?.close();
  check.server?.closeAllConnections();
  mkdirSync(outDir, { recursive: true });
  writeFileSync(join(outDir, 'console.log'), check.log.join('\n') + '\n');
}
const sizes = readdirSync(pageDir).filter((f) => /^zeltaorvo\..*\.(js|wasm|data)$/.test(f))
  .map((f) => `${f} ${readFileSync(join(pageDir, f)).length} bytes`);
console.log(`web-check: ${sizes.join(', ')}`);
for (const [name, value] of Object.entries(check.figures))
  console.log(`web-check: ${name} = ${typeof value === 'number' ? value.toFixed(1) : value}`);
console.log(`web-check: ${Math.round((Date.now() - started) / 1000)} s in all`);
if (failure) {
  console.error(`web-check: FAILED: ${failure.message}`);
  console.error(`web-check: the page's console is in ${join(outDir, 'console.log')}`);
  process.exit(1);
}
if (check.failedGoals.length) {
  console.error(`web-check: FAILED: goals missed: ${check.failedGoals.join('; ')}`);
  process.exit(1);
}
console.log('web-check: passed');
