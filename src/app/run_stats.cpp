/*
 * Gathers frame times and writes one-line records of memory, caches and game progress to a text
 * file. Open yields the object that owns the file; AfterFrame then runs once per frame and Finish
 * once at the end. AfterFrame adds to the timing totals before it decides which records are due,
 * and Sample_ prints those totals and clears them, so a sample covers just the frames since the
 * one before.
 */
#include "app/run_stats.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "app/memory_use.h"
#include "platform/core/file_text.h"
#include "platform/core/world.h"
#include "platform/render/render_system.h"
#include "platform/render/sprite_cache.h"

namespace zo {

namespace {
long long Kib(std::size_t bytes) { return static_cast<long long>(bytes / 1024); }
}  // namespace

std::unique_ptr<RunStats> RunStats::Open(const std::string& path, std::int64_t every, std::string* error) {
    std::string why;
    std::FILE* file = OpenFileForWriting(path, "w", why);
    if (!file) {
        if (error) *error = "cannot write the statistics file " + path + ": " + why;
        return nullptr;
    }
    // An interval below 1 becomes 1, because AfterFrame takes the frame count modulo it and zero
    // would be a division by zero.
    return std::unique_ptr<RunStats>(new RunStats(file, std::max<std::int64_t>(1, every)));
}

RunStats::~RunStats() { std::fclose(_file); }

void RunStats::AfterFrame(World& world, RenderSystem* render, double frameSeconds) {
    ++_framesTimed;
    _frameSecondsSum += frameSeconds;
    _frameSecondsMax = std::max(_frameSecondsMax, frameSeconds);
    if (!_startupWritten) {
        _startupWritten = true;
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::fprintf(_file, "startup first_frame_at=%.6f\n", std::chrono::duration<double>(now).count());
    }

    GameController* game = GameController::Instance.get();
    // A different controller object marks a new game. While there is none, the last one stays
    // remembered and the count stands still.
    if (game && game != _game.get()) {
        _game = game;
        _gameOverSeen = false;
        ++_games;
    }
    // A revive (the rewarded video) makes the game go on: its next game over is written again.
    if (game && !game->IsGameOver) _gameOverSeen = false;
    // IsGameOver can stay true for many frames; the flag lets only the first of them write a
    // record.
    if (game && game->IsGameOver && !_gameOverSeen) {
        _gameOverSeen = true;
        std::fprintf(_file, "game n=%d frame=%lld time=%.3f wave=%d score=%lld coins=%d\n", _games,
                     static_cast<long long>(world.time().frameCount), world.time().realtimeSinceStartup, game->Waves,
                     static_cast<long long>(game->Score), game->Coins);
    }

    // A frame that enters a scene and also falls on the interval gets one sample, marked as scene.
    // The name is stored first because Sample_ prints it.
    if (world.activeScene() != _scene) {
        _scene = world.activeScene();
        Sample_(world, render, "scene");
    } else if (world.time().frameCount % _every == 0) {
        Sample_(world, render, "tick");
    }
}

bool RunStats::Finish(World& world, RenderSystem* render) {
    Sample_(world, render, "end");
    // The stream's error flag sticks, so ferror also reports a write that failed many samples ago.
    return std::fflush(_file) == 0 && !std::ferror(_file);
}

void RunStats::Sample_(World& world, RenderSystem* render, const char* at) {
    const GameController* game = GameController::Instance.get();
    const TextRenderer* text = render ? render->text() : nullptr;
    const SpriteCache* sprites = render ? render->draw().Sprites() : nullptr;
    if (!_limitsWritten && text && sprites) {
        _limitsWritten = true;
        std::fprintf(_file, "limits texts=%zu text_kib=%lld sprites_kib=%lld\n", text->CacheCapacity(),
                     Kib(text->CacheByteBudget()), Kib(sprites->ByteBudget()));
    }
    // With no frames since the last sample, as when Finish directly follows one, the mean is 0.
    // Three frames summing to 0.030 s give 10.000 ms.
    const double meanMs = _framesTimed > 0 ? 1000.0 * _frameSecondsSum / static_cast<double>(_framesTimed) : 0.0;
    std::fprintf(_file,
                 "sample frame=%lld time=%.3f at=%s scene=%s games=%d wave=%d objects=%zu heap_kib=%lld rss_kib=%lld "
                 "texts=%zu text_kib=%lld text_renders=%lld sprites_kib=%lld sprite_bakes=%lld ramps_kib=%lld "
                 "prepared_kib=%lld frame_ms=%.3f "
                 "frame_ms_max=%.3f\n",
                 static_cast<long long>(world.time().frameCount), world.time().realtimeSinceStartup, at,
                 _scene.empty() ? "-" : _scene.c_str(), _games, game ? game->Waves : 0, world.liveObjectCount(),
                 Kib(HeapBytesInUse()), Kib(ResidentBytes()), text ? text->CacheSize() : std::size_t{0},
                 Kib(text ? text->CacheBytes() : 0), static_cast<long long>(text ? text->RenderCount() : 0),
                 Kib(sprites ? sprites->Bytes() : 0), static_cast<long long>(sprites ? sprites->Bakes() : 0),
                 Kib(render ? render->draw().RampBytes() : 0), Kib(render ? render->draw().PreparedBytes() : 0), meanMs,
                 1000.0 * _frameSecondsMax);
    // Flushed per sample, so a program that dies later still leaves its records up to here.
    std::fflush(_file);
    _framesTimed = 0;
    _frameSecondsSum = 0.0;
    _frameSecondsMax = 0.0;
}

}  // namespace zo
