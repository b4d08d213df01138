// The page around the game: its loading screen, the choices its address makes, the service worker
// that keeps the game for offline starts, and what a phone's browser needs of a touch-first game
// (fullscreen and the portrait lock on the first tap, the safe area, sound unlocked by a touch,
// vibration, a pause when the page is hidden or turned).
//
// scripts/web/package.mjs writes the names of the build's versioned files into zoFiles below.
(function () {
  'use strict';
  var zoFiles = { script: 'zeltaorvo.js', wasm: 'zeltaorvo.wasm', data: 'zeltaorvo.data' };

  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var status = document.getElementById('status');
  var canvas = document.getElementById('canvas');
  var notice = document.getElementById('notice');
  var turn = document.getElementById('turn');

  function showMessage(text) {
    loading.classList.remove('done');
    loading.classList.add('failed');
    status.textContent = text;
  }

  // Browsers run no WebAssembly from a file: say what to do instead of failing without a word.
  if (window.location.protocol === 'file:') {
    showMessage('This page has to be served over HTTP: browsers do not run the game from a file. ' +
      'Run scripts/web-serve.sh in the game\'s folder (or any web server on the folder of this page) ' +
      'and open the address it prints, such as http://127.0.0.1:8000/.');
    return;
  }

  // The page's address may ask for the autopilot (?autopilot=1), a renderer (?renderer=gpu or
  // software) and a services server (?services=URL); nothing else from it reaches the program.
  var query = new URLSearchParams(window.location.search);
  var args = [];
  if (query.get('autopilot') === '1') args.push('--autopilot');
  // A services server for many players (the program checks the address further: plain http only
  // to this machine).
  var services = query.get('services');
  if (services) {
    try {
      var url = new URL(services);
      if (url.protocol === 'https:' || url.protocol === 'http:') args.push('--services-url', url.href.replace(/\/$/, ''));
      else console.warn('zeltaorvo: ?services= needs an http or https address, not ' + services);
    } catch (e) {
      console.warn('zeltaorvo: ?services= is not an address: ' + services);
    }
  }

  // A short note at the top that goes by itself; it never stops the game.
  var noticeTimer = 0;
  function showNotice(text) {
    notice.textContent = text;
    notice.classList.add('shown');
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(function () { notice.classList.remove('shown'); }, 6000);
  }

  function call(name) {
    var f = window.Module && Module['_' + name];
    if (typeof f !== 'function' || !Module.calledRun) return;
    f.apply(null, Array.prototype.slice.call(arguments, 1));
  }

  // ---- The phone's screen.
  var phone = window.matchMedia('(pointer: coarse)');
  var landscape = window.matchMedia('(orientation: landscape)');
  var insets = document.getElementById('insets');
  // The parts of the screen a notch, rounded corners or the gesture bar cover, in the canvas's
  // pixels: the game keeps its buttons out of them.
  function sendSafeArea() {
    var style = window.getComputedStyle(insets);
    var ratio = window.devicePixelRatio || 1;
    var px = function (side) { return (parseFloat(style['padding' + side]) || 0) * ratio; };
    call('zo_page_safe_area', px('Left'), px('Top'), px('Right'), px('Bottom'));
  }
  // A phone turned sideways pauses the game (its pause dialog opens) and its sound, and says how
  // to go on; turned upright the game waits in its pause dialog.
  var turnedAway = false;
  function checkOrientation() {
    var away = phone.matches && landscape.matches;
    if (away !== turnedAway) {
      turnedAway = away;
      turn.classList.toggle('shown', away);
      call('zo_page_focus', away ? 0 : 1);
      setSoundRunning(!away && !document.hidden);
    }
    sendSafeArea();
  }
  window.addEventListener('resize', checkOrientation);
  if (landscape.addEventListener) landscape.addEventListener('change', checkOrientation);

  // ---- Sound: browsers keep it off until the player touches the page; a hidden or turned page
  // is silent.
  function audioContext() { return window.Module && Module.SDL2 && Module.SDL2.audioContext; }
  function setSoundRunning(running) {
    var audio = audioContext();
    if (!audio) return;
    if (running && audio.state === 'suspended') audio.resume();
    else if (!running && audio.state === 'running') audio.suspend();
  }
  document.addEventListener('visibilitychange', function () {
    setSoundRunning(!document.hidden && !turnedAway);
  });

  // ---- The first tap: sound on; on a phone also fullscreen and the portrait lock, where the
  // browser allows them (an installed app already starts fullscreen and upright).
  var firstTapDone = false;
  function onFirstTap(event) {
    setSoundRunning(!document.hidden && !turnedAway);
    if (firstTapDone) return;
    firstTapDone = true;
    var touch = event.type === 'touchend' || event.pointerType === 'touch' || phone.matches;
    var root = document.documentElement;
    if (!touch || document.fullscreenElement || !root.requestFullscreen) return lockPortrait();
    root.requestFullscreen({ navigationUI: 'hide' }).then(lockPortrait, lockPortrait);
  }
  function lockPortrait() {
    var orientation = window.screen && window.screen.orientation;
    if (orientation && orientation.lock) orientation.lock('portrait').catch(function () {});
  }
  // SDL cancels every touch event (no mouse events made of it, no scrolling); one the browser made
  // uncancelable (while it enters fullscreen, say) cannot be, and is left alone rather than cancelled
  // in vain with a complaint in the console. Nothing scrolls either way: the page's touch-action is
  // none.
  if (window.TouchEvent) {
    var preventDefault = TouchEvent.prototype.preventDefault;
    TouchEvent.prototype.preventDefault = function () {
      if (this.cancelable) preventDefault.call(this);
    };
  }
  ['pointerup', 'touchend', 'keydown'].forEach(function (type) {
    document.addEventListener(type, onFirstTap, { passive: true });
  });

  // ---- The service worker: the first visit stores the game; later visits start from it, offline
  // too. A new version found during a visit is announced and taken at the next start, so nothing
  // changes under a game.
  var serviceWorkers = 'serviceWorker' in navigator && window.isSecureContext;
  function registerServiceWorker() {
    if (!serviceWorkers) return;
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      registration.addEventListener('updatefound', function () {
        var next = registration.installing;
        if (!next) return;
        next.addEventListener('statechange', function () {
          // The first install has no page to update; only a replacement is news.
          if (next.state === 'installed' && navigator.serviceWorker.controller)
            showNotice('A new version of Zelta Orvo is ready: it starts the next time you open the game.');
        });
      });
    }, function (error) {
      console.warn('zeltaorvo: the game cannot be kept for offline play: ' + error);
    });
  }
  // A version that arrived last time takes over before this start, then the page loads afresh.
  function takeWaitingVersion() {
    if (!serviceWorkers || !navigator.serviceWorker.controller) return Promise.resolve(false);
    return navigator.serviceWorker.getRegistration().then(function (registration) {
      if (!registration || !registration.waiting) return false;
      status.textContent = 'Updating…';
      return new Promise(function (done) {
        navigator.serviceWorker.addEventListener('controllerchange', function () { done(true); });
        registration.waiting.postMessage('take-over');
        setTimeout(function () { done(false); }, 3000);  // the old version starts instead
      });
    }, function () { return false; });
  }

  // ---- The renderer: WebGL where the browser draws it with a GPU; where it would draw WebGL on
  // the CPU (no GPU, or one it refuses), the program's own software drawing, which does less work
  // on the CPU for the same picture. ?renderer=gpu or ?renderer=software decides instead.
  function gpuDrawsWebGl() {
    try {
      var gl = document.createElement('canvas').getContext('webgl', { failIfMajorPerformanceCaveat: true });
      if (!gl) return false;
      // Some browsers hand out their CPU rasteriser all the same; its name says so.
      var info = gl.getExtension('WEBGL_debug_renderer_info');
      var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
      var lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return !/SwiftShader|llvmpipe|softpipe|Software|Basic Render Driver/i.test(name);
    } catch (e) {
      return false;
    }
  }
  // Asking costs a WebGL context (a third of a second where it is drawn on the CPU): the answer is
  // kept for this browser's version, so that only a first visit asks.
  function chooseRenderer() {
    var key = 'zeltaorvo-renderer';
    try {
      var kept = JSON.parse(window.localStorage.getItem(key) || 'null');
      if (kept && kept.browser === navigator.userAgent && (kept.renderer === 'gpu' || kept.renderer === 'software'))
        return kept.renderer;
    } catch (e) {
      // no storage: ask every time
    }
    var chosen = gpuDrawsWebGl() ? 'gpu' : 'software';
    try {
      window.localStorage.setItem(key, JSON.stringify({ browser: navigator.userAgent, renderer: chosen }));
    } catch (e) {
      // not kept
    }
    return chosen;
  }
  var renderer = query.get('renderer');
  if (renderer !== 'gpu' && renderer !== 'software') renderer = chooseRenderer();

  // ---- The program.
  window.Module = {
    arguments: args,
    canvas: canvas,
    zoRenderer: renderer,
    locateFile: function (path, prefix) {
      return (prefix || '') + (path === 'zeltaorvo.wasm' ? zoFiles.wasm : path === 'zeltaorvo.data' ? zoFiles.data : path);
    },
    // "Downloading data... (loaded/total)" while the game's data arrives, "" when it runs.
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) fill.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
      if (text) status.textContent = text.replace(/\s*\(.*\)$/, '');
    },
    // The first frame has been drawn (the program calls this once).
    onFirstFrame: function () {
      Module.firstFrameMs = performance.now();
      fill.style.width = '100%';
      loading.classList.add('done');
      canvas.focus();
      turnedAway = false;
      checkOrientation();
      // Stored for offline play once the game runs, from the browser's cache: the first visit
      // downloads each file once.
      registerServiceWorker();
    },
    // The run is over: the player quit (code 0), or an error stopped it.
    onGameEnded: function (code, error) {
      Module.endedWith = { code: code, error: error };
      if (error) console.error('zeltaorvo: ' + error);
      showMessage(error ? 'The game stopped: ' + error : 'Thanks for playing. Reload the page to play again.');
    },
    onAbort: function (what) { showMessage('The game stopped: ' + what); },
    // The program's log: its errors are the page's errors.
    print: function (text) { console.log(text); },
    printErr: function (text) {
      if (/^error: /.test(text)) console.error(text);
      else console.warn(text);
    },
  };
  // A long press opens no menu.
  document.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  window.addEventListener('error', function (event) { showMessage('The game stopped: ' + event.message); });
  canvas.addEventListener('webglcontextlost', function (event) {
    event.preventDefault();
    showMessage('The graphics were lost; reload the page to play on.');
  });

  takeWaitingVersion().then(function (updated) {
    if (updated) {
      window.location.reload();
      return;
    }
    var script = document.createElement('script');
    script.src = zoFiles.script;
    script.async = true;
    script.onerror = function () {
      showMessage('The game could not be loaded. Check the connection and reload the page.');
    };
    document.body.appendChild(script);
  });
})();
