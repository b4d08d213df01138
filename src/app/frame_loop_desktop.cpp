#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/frame_loop.h"
#include "platform/core/time.h"

namespace zo {

namespace {
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;
// A frame this much before it is due still runs: a sleep wakes a little late or early.
constexpr double kEarlySeconds = 0.001;
// The most frames a window catches up at once: after a longer stall (a minimised window, a
// debugger) the rest is dropped and the game goes on from where it was, slowed, never jumping.
constexpr double kMostOwedFrames = 4.0;
}  // namespace

int RunFrames(std::unique_ptr<GameApp> app) {
    app->Start();
    if (app->IsHeadless()) {
        // As fast as the machine goes: every frame is a fixed 1/60 s of game time anyway.
        while (app->Frame()) {
        }
        return app->Finish();
    }
    // A window steps the game at a fixed 60 frames a second of wall-clock time, whatever the
    // display's refresh: the time that has passed goes into an account, each 1/60 s of it is one
    // frame, and when several are owed (a late frame) they are stepped one after the other and
    // only the last is drawn. Each frame's input is what came in before it, so a recording of a
    // window's game replays headless into the same game.
    const double frame = kFrameSeconds;
    double owed = frame;  // the first frame at once
    auto last = Clock::now();
    for (;;) {
        const auto now = Clock::now();
        owed = std::min(owed + Seconds(now - last).count(), kMostOwedFrames * frame);
        last = now;
        if (owed + kEarlySeconds < frame) {
            std::this_thread::sleep_for(Seconds(frame - owed));
            continue;
        }
        const auto due = std::max(1, static_cast<int>((owed + kEarlySeconds) / frame));
        for (int i = 0; i < due; ++i) {
            owed -= frame;
            if (!app->Frame(i + 1 == due)) return app->Finish();
        }
        owed = std::max(owed, 0.0);
    }
}

void ReportRunError(const char* message) { std::fprintf(stderr, "zeltaorvo: %s\n", message); }

}  // namespace zo
