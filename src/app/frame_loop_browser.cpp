// The frames in a web page: the browser calls one frame per display refresh
// (emscripten_set_main_loop over requestAnimationFrame). The game steps a fixed 1/60 s per frame,
// so on a screen faster than 60 Hz a refresh that comes too soon runs no frame; a frame that runs
// late slows the game down rather than making it jump, as on the desktop.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <utility>

#include "app/frame_loop.h"
#include "platform/core/time.h"

// The page's side (web/page_library.js).
extern "C" void zo_page_first_frame();
extern "C" void zo_page_game_ended(int exitCode, const char* error);

namespace zo {
namespace {

struct BrowserLoop {
    std::unique_ptr<GameApp> app;
    double lastCallMs = 0.0;
    double owedMs = 0.0;     // the time that has come since the last frame, up to one frame
    double busyMs = 0.0;     // the time spent in frames so far, making music between them included
    double longestMs = 0.0;  // the longest of them
    double musicMs = 0.0;    // the time spent making music between frames so far
    double longestMusicMs = 0.0;
    // How many frames took each tenth of a millisecond (the last counts every longer one), since
    // the page last asked for a fresh count: the slowest of them for the page's check.
    std::array<std::uint32_t, 1000> tenthsOfMs{};
};

BrowserLoop* g_loop = nullptr;

constexpr double kFrameMs = 1000.0 * kFrameSeconds;
// A refresh this much before a frame is due still runs it: a 60 Hz screen's refreshes jitter.
constexpr double kEarlyMs = 2.0;
// A frame that took no more than this leaves time to make a piece of music before the next one
// (a piece takes a few milliseconds); after a longer one only a piece due now is made.
constexpr double kSpareAfterMs = kFrameMs / 2.0;

// Ends the run: stops the calls and tells the page how it ended (the page shows and logs the
// error). The app stays, unused, as the page does.
void Stop(int exitCode, const char* error) {
    emscripten_cancel_main_loop();
    zo_page_game_ended(exitCode, error);
}

// Runs one frame of the run, or ends the run when it is over or a frame failed.
void RunOneFrame(GameApp& app) {
    // No exception may leave a frame into the browser: it would stop the page without a word.
    try {
        if (!app.Frame()) {
            Stop(app.Finish(), nullptr);
            return;
        }
    } catch (const std::exception& e) {
        Stop(1, e.what());
        return;
    } catch (...) {
        Stop(1, "an unknown error ended the game");
        return;
    }
    if (app.FramesRun() == 1) zo_page_first_frame();
}

void OneFrame(void*) {
    BrowserLoop& loop = *g_loop;
    const double now = emscripten_get_now();
    loop.owedMs = std::min(loop.owedMs + (now - loop.lastCallMs), 2.0 * kFrameMs);
    loop.lastCallMs = now;
    if (loop.owedMs < kFrameMs - kEarlyMs) return;
    loop.owedMs = std::max(0.0, loop.owedMs - kFrameMs);
    RunOneFrame(*loop.app);
    // The audio callback runs on this thread too, and must never make music itself: the next
    // piece is made here, ahead of need, in the time the frame left.
    const double framed = emscripten_get_now();
    loop.app->MakeSoundAhead(framed - now <= kSpareAfterMs);
    const double done = emscripten_get_now();
    loop.musicMs += done - framed;
    loop.longestMusicMs = std::max(loop.longestMusicMs, done - framed);
    loop.busyMs += done - now;
    loop.longestMs = std::max(loop.longestMs, done - now);
    const auto tenths = static_cast<std::size_t>(std::max(0.0, (done - now) * 10.0));
    ++loop.tenthsOfMs[std::min(tenths, loop.tenthsOfMs.size() - 1)];
}

}  // namespace

int RunFrames(std::unique_ptr<GameApp> app) {
    app->Start();
    g_loop = new BrowserLoop{std::move(app), emscripten_get_now(), kFrameMs};
    // Returns at once; the calls go on after main has returned.
    emscripten_set_main_loop_arg(OneFrame, nullptr, 0, false);
    return 0;
}

void ReportRunError(const char* message) { zo_page_game_ended(1, message); }

}  // namespace zo

/// The page's measure of the screen's safe area (env(safe-area-inset-*) in the canvas's pixels).
extern "C" EMSCRIPTEN_KEEPALIVE void zo_page_safe_area(double left, double top, double right, double bottom) {
    if (zo::g_loop)
        zo::g_loop->app->SetWindowSafeArea(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                                           static_cast<float>(bottom));
}

/// The page loses (0) or regains (1) the player's attention other than by being hidden, which SDL
/// reports itself: a phone turned sideways. The game pauses and its sound stops, as when the
/// window loses its focus.
extern "C" EMSCRIPTEN_KEEPALIVE void zo_page_focus(int hasFocus) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = hasFocus ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
}

/// The frames run so far, for the page (its check measures the frame rate with it).
extern "C" EMSCRIPTEN_KEEPALIVE double zo_frames_run() {
    return zo::g_loop ? static_cast<double>(zo::g_loop->app->FramesRun()) : 0.0;
}

/// The game clock's pace (0 while the game is paused), for the page's check.
extern "C" EMSCRIPTEN_KEEPALIVE double zo_time_scale() { return zo::g_loop ? zo::g_loop->app->TimeScale() : 1.0; }

/// The milliseconds spent in those frames (the check's figure of how much of each 1/60 s the
/// game uses).
extern "C" EMSCRIPTEN_KEEPALIVE double zo_frames_busy_ms() { return zo::g_loop ? zo::g_loop->busyMs : 0.0; }

/// The longest of those frames in ms so far, making music after it included, and the longest
/// time spent making music after one of them; reading one starts its next measure afresh.
extern "C" EMSCRIPTEN_KEEPALIVE double zo_frames_longest_ms() {
    return zo::g_loop ? std::exchange(zo::g_loop->longestMs, 0.0) : 0.0;
}
extern "C" EMSCRIPTEN_KEEPALIVE double zo_music_longest_ms() {
    return zo::g_loop ? std::exchange(zo::g_loop->longestMusicMs, 0.0) : 0.0;
}

/// Frames of silence the music has played in place of pieces not made in time (none, normally).
extern "C" EMSCRIPTEN_KEEPALIVE double zo_music_gap_frames() {
    return zo::g_loop ? static_cast<double>(zo::g_loop->app->SoundGapFrames()) : 0.0;
}

/// The time in ms that the slowest `fraction` of the frames counted since the last call took at
/// least (0.01: the slowest 1 %; the longest frame to within a tenth of a millisecond with a
/// fraction of 0); with `restart` the count starts afresh after the answer.
extern "C" EMSCRIPTEN_KEEPALIVE double zo_frames_slowest_ms(double fraction, int restart) {
    if (!zo::g_loop) return 0.0;
    auto& counts = zo::g_loop->tenthsOfMs;
    std::uint64_t total = 0;
    for (const std::uint32_t n : counts) total += n;
    double answer = 0.0;
    if (total > 0) {
        // The frames at or past the answer's tenth are at least `fraction` of them, and at least one.
        const auto wanted =
            std::max<std::uint64_t>(1, static_cast<std::uint64_t>(fraction * static_cast<double>(total)));
        std::uint64_t seen = 0;
        for (std::size_t i = counts.size(); i-- > 0;) {
            seen += counts[i];
            if (seen >= wanted) {
                answer = static_cast<double>(i) / 10.0;
                break;
            }
        }
    }
    if (restart) counts.fill(0);
    return answer;
}

/// The milliseconds of them spent making music ahead of need.
extern "C" EMSCRIPTEN_KEEPALIVE double zo_frames_music_ms() { return zo::g_loop ? zo::g_loop->musicMs : 0.0; }
