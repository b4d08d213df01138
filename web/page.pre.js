// Runs before the program in its page (linked with --pre-js): the page's choices become the
// program's options, and the data folder is read in from the browser's IndexedDB.

// Progress and settings live in IndexedDB between visits: the folder is read in before the
// program starts and written back after every commit (Module.zoPersistStoredFiles, called through
// web/page_library.js).
var zoDataDir = '/persistent/zeltaorvo';

Module['arguments'] = (Module['arguments'] || []).concat(['--data-dir', zoDataDir]);
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  // The renderer the page chose (web/page.js): SDL's WebGL one, or the program's software drawing.
  if (Module['zoRenderer'] === 'software' || Module['zoRenderer'] === 'gpu') ENV['ZO_RENDERER'] = Module['zoRenderer'];
  FS.mkdirTree(zoDataDir);
  FS.mount(IDBFS, {}, zoDataDir);
  addRunDependency('zo-data');
  FS.syncfs(true, function (error) {
    if (error) console.error('zeltaorvo: cannot read the stored data from the browser: ' + error);
    removeRunDependency('zo-data');
  });
});

// A copy starts after the frame that asked for it (its commits are complete then), one at a time;
// commits made while one runs are taken by one more copy after it. IndexedDB writes the changed
// files in one transaction, each file whole. A copy that fails is tried once more before the
// error is shown.
var zoPersist = { scheduled: false, running: false, again: false, failures: 0, completed: 0 };
function zoCopyDataFolder() {
  zoPersist.scheduled = false;
  zoPersist.running = true;
  FS.syncfs(false, function (error) {
    zoPersist.running = false;
    if (error) {
      if (++zoPersist.failures >= 2) console.error('zeltaorvo: cannot keep the stored data in the browser: ' + error);
      else zoPersist.again = true;
    } else {
      zoPersist.failures = 0;
      zoPersist.completed++;
    }
    if (zoPersist.again) {
      zoPersist.again = false;
      Module['zoPersistStoredFiles']();
    }
  });
}
Module['zoPersistStoredFiles'] = function () {
  if (zoPersist.running) zoPersist.again = true;
  else if (!zoPersist.scheduled) {
    zoPersist.scheduled = true;
    setTimeout(zoCopyDataFolder, 0);
  }
};
// How many copies have completed, and whether every save so far is in IndexedDB.
Module['zoStoredFiles'] = function () {
  return { copies: zoPersist.completed, settled: !zoPersist.scheduled && !zoPersist.running && !zoPersist.again };
};
