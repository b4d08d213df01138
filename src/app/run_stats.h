#pragma once
/// The figures of a long run (`--stats FILE`): what the soak run reads to tell whether memory stays
/// flat while game after game is played through the screens.
///
/// The file is text, one record a line, its kind first and then `key=value` fields:
///
///     sample frame=600 time=10.000 at=tick scene=main_scene games=0 wave=0 objects=212
///            heap_kib=20480 rss_kib=61440 texts=31 text_kib=900 text_renders=40 sprites_kib=5120
///            sprite_bakes=210 frame_ms=0.412 frame_ms_max=2.310
///     game n=1 frame=5400 time=90.000 wave=7 score=1234 coins=56
///     limits texts=256 text_kib=8192 sprites_kib=49152
///     startup first_frame_at=1798144000.123456
///
/// A `sample` is written every `every` frames (at=tick), on the first frame of each scene the run
/// enters (at=scene) and when the run ends (at=end). `time` is the run's time in seconds (what
/// --seconds counts); `games` the games begun so far and `wave` the current game's wave (0 outside
/// a game); `objects` the world's live objects; `heap_kib` the heap in use and `rss_kib` the
/// resident set; `texts` the texts cached, `text_kib` their bytes and `text_renders` the texts
/// rasterised so far;
/// `sprites_kib` the bytes of the sprite bakes cached and `sprite_bakes` the bakes made so far;
/// `frame_ms` and `frame_ms_max` the mean and the longest wall-clock time of the frames since the
/// previous sample. A `game` record is written on the frame a game is over (again, with the same
/// `n`, when a revived game is over once more: the last one is the game's end), with the game's wave,
/// score and coins. The `limits` record, once before the first sample, gives the caches' bounds
/// (texts and their bytes, sprite bakes' bytes; absent without drawing). The `startup` record, after
/// the first frame, gives the wall-clock time (Unix seconds) at which that frame was done: with the
/// time the process was launched, how long the start took (scripts/perf.sh measures it so).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "gameplay/game_controller.h"
#include "platform/core/handle.h"

namespace zo {

class World;
class RenderSystem;

class RunStats {
public:
    /// Writes to a new file at `path`; nothing (with `error` set) when it cannot be made.
    static std::unique_ptr<RunStats> Open(const std::string& path, std::int64_t every, std::string* error);
    ~RunStats();
    RunStats(const RunStats&) = delete;
    RunStats& operator=(const RunStats&) = delete;

    /// After each frame, with the wall-clock seconds the frame took. `render` may be null.
    void AfterFrame(World& world, RenderSystem* render, double frameSeconds);
    /// The last sample, when the run ends. False when the file could not be written completely.
    bool Finish(World& world, RenderSystem* render);

private:
    RunStats(std::FILE* file, std::int64_t every) : _file(file), _every(every) {}
    void Sample_(World& world, RenderSystem* render, const char* at);

    std::FILE* _file;
    std::int64_t _every;
    std::string _scene;
    Ref<GameController> _game;  // the game being played, to count games and see each one end
    bool _gameOverSeen = false;
    bool _limitsWritten = false;
    bool _startupWritten = false;
    std::int32_t _games = 0;
    std::int64_t _framesTimed = 0;
    double _frameSecondsSum = 0.0;
    double _frameSecondsMax = 0.0;
};

}  // namespace zo
