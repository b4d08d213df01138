#pragma once
/// Judges the figures of a soak run: game after game played and left through the real screens,
/// with memory flat once warm.
///
/// The main screen is where the run comes back to after every game, so its first frame is the
/// place to compare one game with the next: the same screen, the same objects, the game's scene
/// gone. There the run must show
/// - the same number of live objects every time (and the same at the start of every game): objects
///   that outlive their scene raise it;
/// - the heap beside the caches (texts, sprite bakes and dot ramps) no higher after the warm-up games than
///   a small slack, judged by its floor (the lowest of the last three main screens against the lowest
///   of the first three from the warm-up on): pools are grown, the later enemy kinds loaded, during
///   the warm-up;
/// - and the caches, sampled all along, within their own bounds: they fill up to them and stay.
#include <cstdint>
#include <string>
#include <vector>

#include "soak/run_stats_file.h"

namespace zo::test {

struct SoakRules {
    /// Games that must be played to their end and left back to the main screen.
    std::int32_t minGames = 3;
    /// Games played before the main screen that the rest is compared with (1 or more).
    std::int32_t warmupGames = 2;
    /// How far the heap beside the caches may rise above the warm main screen.
    std::int64_t heapSlackKib = 1024;
};

struct SoakFigures {
    /// The games that were left back to the main screen, in order.
    std::vector<GameRecord> games;
    StatsSample warm;  ///< the main screen after the warm-up games
    StatsSample last;  ///< the main screen after the last game left
    StatsSample end;   ///< the run's last sample
    /// The most the heap beside the caches rose above `warm` on a later main screen.
    std::int64_t heapGrowthKib = 0;
    double frameMsMean = 0.0;     ///< over every frame of the run
    double frameMsMax = 0.0;      ///< the longest frame of the run (often the first scene's loading)
    StatsSample slowest;          ///< the sample whose frames held it
    double frameMsMaxWarm = 0.0;  ///< the longest frame after `warm`
};

struct SoakVerdict {
    SoakFigures figures;
    /// One line for each rule the run broke; empty when it passed.
    std::vector<std::string> problems;
};

SoakVerdict JudgeSoak(const RunStatsFile& stats, const SoakRules& rules = {});

/// The figures as a few lines of text, for the test's output and the README.
std::string SoakReport(const SoakFigures& figures);

}  // namespace zo::test
