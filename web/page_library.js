// What the program calls in its page (linked with --js-library): each forwards to a function of
// the page's Module, when the page has it.
mergeInto(LibraryManager.library, {
  // platform/storage/persistence.cpp, after every commit to a database of the data folder:
  // web/page.pre.js copies the folder.
  zo_persist_stored_files: function () {
    Module['zoPersistStoredFiles']();
  },
  // app/frame_loop_browser.cpp, once the first frame has been drawn.
  zo_page_first_frame: function () {
    if (Module['onFirstFrame']) Module['onFirstFrame']();
  },
  // platform/input/sdl_input.cpp, for a vibration of the device when no gamepad is there to
  // rumble: the Vibration API, once the player has touched the page (before that the browser
  // refuses, and says so in the console).
  zo_page_vibrate: function (ms) {
    var activation = navigator.userActivation;
    if (navigator.vibrate && (!activation || activation.hasBeenActive)) navigator.vibrate(ms);
  },
  // app/frame_loop_browser.cpp, when the run is over: its exit code, and its error or "".
  zo_page_game_ended: function (exitCode, error) {
    if (Module['onGameEnded']) Module['onGameEnded'](exitCode, error ? UTF8ToString(error) : '');
  },
});
