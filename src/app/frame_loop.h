#pragma once
/// The loop around the program's frames, one per platform: GameApp::Frame is the same call on
/// each, only what drives it differs.
#include <memory>

#include "app/game_app.h"

namespace zo {

/// Starts the run and drives its frames until it is over. On the desktop a loop paces them at
/// 60 a second against the wall clock (headless runs go as fast as they can) and returns the exit
/// code. In a web page the browser calls each frame (app/frame_loop_browser.cpp) and this returns
/// 0 at once; the page goes on after main has returned. Throws what Start throws.
int RunFrames(std::unique_ptr<GameApp> app);

/// Says why the run could not start or go on: on stderr as "zeltaorvo: MESSAGE" (in a web page,
/// the page's console), and in a web page on the page itself too.
void ReportRunError(const char* message);

}  // namespace zo
