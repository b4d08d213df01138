#include <chrono>
#include <cstdio>
#include <thread>

#include "app/frame_loop.h"
#include "platform/core/time.h"

namespace zo {

int RunFrames(std::unique_ptr<GameApp> app) {
    app->Start();
    // Windowed runs pace the fixed 1/60 s frames against the wall clock; a frame that runs late
    // slows the game down instead of making it jump. Headless runs go as fast as they can.
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
    auto next = Clock::now();
    while (app->Frame()) {
        if (app->IsHeadless()) continue;
        next += frame;
        const auto now = Clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else
            next = now;
    }
    return app->Finish();
}

void ReportRunError(const char* message) { std::fprintf(stderr, "zeltaorvo: %s\n", message); }

}  // namespace zo
