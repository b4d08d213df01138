#pragma once
/// Reads the figures a run wrote with `zeltaorvo --stats FILE` (the format is described in
/// src/app/run_stats.h).
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace zo::test {

struct StatsSample {
    std::int64_t frame = 0;
    double time = 0.0;
    std::string at;  // tick, scene or end
    std::string scene;
    std::int32_t games = 0;
    std::int32_t wave = 0;
    std::int64_t objects = 0;
    std::int64_t heapKib = 0;
    std::int64_t rssKib = 0;
    std::int64_t texts = 0;
    std::int64_t textKib = 0;
    std::int64_t textRenders = 0;
    std::int64_t spritesKib = 0;
    std::int64_t spriteBakes = 0;
    /// Draw2D's dot ramps: a cache too (at most 32, each gone after 300 frames unasked).
    std::int64_t rampsKib = 0;
    /// Draw2D's prepared copies of sprite bakes: a cache too (each gone after 60 frames unused).
    std::int64_t preparedKib = 0;
    double frameMs = 0.0;
    double frameMsMax = 0.0;

    /// The heap without what the caches hold (texts, sprite bakes, dot ramps, prepared copies): the
    /// part that must not grow once warm. A game's ramps stay for a few seconds into the main screen
    /// that follows it.
    std::int64_t HeapBesideCachesKib() const { return heapKib - textKib - spritesKib - rampsKib - preparedKib; }
};

struct GameRecord {
    std::int32_t n = 0;
    std::int64_t frame = 0;
    double time = 0.0;
    std::int32_t wave = 0;
    std::int64_t score = 0;
    std::int64_t coins = 0;
};

struct CacheLimits {
    std::int64_t texts = 0;
    std::int64_t textKib = 0;
    std::int64_t spritesKib = 0;
};

struct RunStatsFile {
    std::vector<StatsSample> samples;
    std::vector<GameRecord> games;
    std::optional<CacheLimits> limits;
    std::optional<double> firstFrameAt;  ///< wall-clock Unix seconds at which the first frame was done
};

/// The records of `in`; nothing (with `error` naming the line) when a line is not one of them or
/// lacks a field.
std::optional<RunStatsFile> ReadRunStats(std::istream& in, std::string* error);

}  // namespace zo::test
