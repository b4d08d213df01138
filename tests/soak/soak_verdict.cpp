/*
 * Decides whether a soak run kept its memory flat and turns its figures into a short report.
 * JudgeSoak first picks the games that were followed by a main screen, then checks object counts
 * and cache bounds, compares the heap early and late, and sums up frame times. Broken rules are
 * appended to one list of problems, and judging goes on after each so that a run can show several.
 * SoakReport only formats the figures that JudgeSoak filled in.
 */
#include "soak/soak_verdict.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace zo::test {

namespace {

// Both names must equal the scene text in the samples; otherwise no sample matches and no game
// counts as left.
constexpr const char* kMainScene = "main_scene";
constexpr const char* kGameScene = "endless_scene";

// Samples taken in the same scene for another reason, such as a tick, are left out because their
// object counts may differ.
bool Entered(const StatsSample& s, const char* scene) { return s.at == "scene" && s.scene == scene; }

/// The main screen the run came back to after `games` games, or null.
const StatsSample* MainAfter(const RunStatsFile& stats, std::int32_t games) {
    // Takes the first match in file order. The pointer leads into stats.samples, so it is good
    // only as long as stats is.
    for (const StatsSample& s : stats.samples)
        if (Entered(s, kMainScene) && s.games == games) return &s;
    return nullptr;
}

/// Every sample of `scene`'s first frame after `fromGame` games holds the same number of objects.
void SameObjects(const RunStatsFile& stats, const char* scene, std::int32_t fromGame,
                 std::vector<std::string>& problems) {
    // The first matching sample sets the count for the rest. The search ends at the first
    // difference, so a growing count yields one problem per scene rather than one per sample.
    const StatsSample* first = nullptr;
    for (const StatsSample& s : stats.samples) {
        if (!Entered(s, scene) || s.games < fromGame) continue;
        if (!first)
            first = &s;
        else if (s.objects != first->objects) {
            problems.push_back(fmt::format("{} held {} live objects at frame {}, {} at frame {}", scene, s.objects,
                                           s.frame, first->objects, first->frame));
            return;
        }
    }
}

void WithinLimits(const RunStatsFile& stats, std::vector<std::string>& problems) {
    if (!stats.limits) {
        problems.push_back("no cache bounds in the figures (was the run drawn?)");
        return;
    }
    const CacheLimits& l = *stats.limits;
    for (const StatsSample& s : stats.samples) {
        // A cache exactly at its bound passes. Only the first sample beyond a bound is reported.
        if (s.texts <= l.texts && s.textKib <= l.textKib && s.spritesKib <= l.spritesKib) continue;
        problems.push_back(fmt::format("caches beyond their bounds at frame {}: {} texts of {} KiB, sprites {} KiB",
                                       s.frame, s.texts, s.textKib, s.spritesKib));
        return;
    }
}

}  // namespace

SoakVerdict JudgeSoak(const RunStatsFile& stats, const SoakRules& rules) {
    SoakVerdict verdict;
    SoakFigures& f = verdict.figures;
    auto& problems = verdict.problems;
    if (stats.samples.empty()) {
        problems.push_back("no samples");
        return verdict;
    }
    f.end = stats.samples.back();
    for (const GameRecord& g : stats.games) {
        const StatsSample* back = MainAfter(stats, g.n);
        // The main screen must come after the game's last record. A game still on its game-over
        // dialog when the run ends has none and is not counted.
        if (back && back->frame > g.frame) f.games.push_back(g);
    }
    const auto left = static_cast<std::int32_t>(f.games.size());
    // At most one of these two problems is given. With the default rules, 2 games left reports the
    // first; the second needs a warm-up at least as long as minGames.
    if (left < rules.minGames)
        problems.push_back(fmt::format("{} games left back to the main screen, {} wanted", left, rules.minGames));
    else if (left <= rules.warmupGames)
        problems.push_back(fmt::format("{} games left: none after the {} of the warm-up", left, rules.warmupGames));

    // The main screen reached from the splash comes before any game: the comparison starts after one.
    SameObjects(stats, kMainScene, 1, problems);
    SameObjects(stats, kGameScene, 1, problems);
    WithinLimits(stats, problems);

    // A warm-up of at least 1 keeps the index below from going under zero. MainAfter cannot return
    // null here, since every game in f.games was kept only after it found a screen.
    if (rules.warmupGames >= 1 && left > rules.warmupGames) {
        f.warm = *MainAfter(stats, f.games[static_cast<std::size_t>(rules.warmupGames) - 1].n);
        f.last = *MainAfter(stats, f.games.back().n);
        // The floor of the heap, not single samples: a main screen's first frames also hold buffers of
        // the moment (the music's next pieces, the game just left) that come and go by megabytes,
        // while a leak raises every later sample. The lowest of the first main screens from the
        // warm-up on is compared with the lowest of the last ones.
        std::vector<std::int64_t> heaps;
        // The warm screen itself is included, so the list is never empty and min_element always
        // has something to point at.
        for (const GameRecord& g : f.games) {
            const StatsSample& s = *MainAfter(stats, g.n);
            if (s.frame >= f.warm.frame) heaps.push_back(s.HeapBesideCachesKib());
        }
        // With 8 games and a warm-up of 2, seven heaps are gathered: the early window covers games
        // 2 to 4, the late one 6 to 8. With fewer than six heaps the windows share samples.
        const std::size_t window = std::min<std::size_t>(3, heaps.size());
        const std::int64_t early =
            *std::min_element(heaps.begin(), heaps.begin() + static_cast<std::ptrdiff_t>(window));
        const std::int64_t late = *std::min_element(heaps.end() - static_cast<std::ptrdiff_t>(window), heaps.end());
        // A heap that shrank counts as no growth, and growth equal to the slack still passes.
        f.heapGrowthKib = std::max<std::int64_t>(0, late - early);
        if (f.heapGrowthKib > rules.heapSlackKib)
            problems.push_back(fmt::format("the heap beside the caches grew {} KiB after the warm-up ({} KiB allowed)",
                                           f.heapGrowthKib, rules.heapSlackKib));
    }

    // Each sample holds the frames since the one before it.
    double weighted = 0.0;
    // Each mean is weighted by its number of frames. Samples at frame 10 with 2 ms and at frame 40
    // with 1 ms give (10 * 2 + 30 * 1) / 40 = 1.25 ms.
    std::int64_t before = 0;
    for (const StatsSample& s : stats.samples) {
        weighted += s.frameMs * static_cast<double>(s.frame - before);
        before = s.frame;
        // On a tie the earlier sample stays the slowest.
        if (s.frameMsMax > f.frameMsMax) {
            f.frameMsMax = s.frameMsMax;
            f.slowest = s;
        }
        // Frame 0 means that no warm screen was set. The warm sample itself is left out, as its
        // frames came before the warm-up ended.
        if (f.warm.frame > 0 && s.frame > f.warm.frame) f.frameMsMaxWarm = std::max(f.frameMsMaxWarm, s.frameMsMax);
    }
    f.frameMsMean = before > 0 ? weighted / static_cast<double>(before) : 0.0;
    return verdict;
}

std::string SoakReport(const SoakFigures& f) {
    std::string waves;
    std::int32_t best = 0;
    for (const GameRecord& g : f.games) {
        if (!waves.empty()) waves += ' ';
        waves += std::to_string(g.wave);
        best = std::max(best, g.wave);
    }
    auto screen = [](const char* label, const StatsSample& s) {
        return fmt::format(
            "  {} ({:.0f} s): heap {} KiB, {} KiB beside the caches (texts {} KiB in {}, sprites {} KiB, ramps {} "
            "KiB); resident {} KiB; {} live objects\n",
            label, s.time, s.heapKib, s.HeapBesideCachesKib(), s.textKib, s.texts, s.spritesKib, s.rampsKib, s.rssKib,
            s.objects);
    };
    std::string out = fmt::format("soak: {:.0f} s of game time, {} games played and left (waves {}; best {})\n",
                                  f.end.time, f.games.size(), waves, best);
    // The same mark as in JudgeSoak: without a warm screen these lines would print only zeros, so
    // they are skipped.
    if (f.warm.frame > 0) {
        out += screen(fmt::format("main screen after game {}", f.warm.games).c_str(), f.warm);
        out += screen(fmt::format("main screen after game {}", f.last.games).c_str(), f.last);
        out += fmt::format("  beside the caches the heap rose at most {} KiB after the warm-up\n", f.heapGrowthKib);
    }
    out += fmt::format("  at the end: heap {} KiB, resident {} KiB; sprite bakes {}, texts rasterised {}\n",
                       f.end.heapKib, f.end.rssKib, f.end.spriteBakes, f.end.textRenders);
    out += fmt::format(
        "  frame time: mean {:.3f} ms, longest {:.1f} ms (among the frames up to {}, {}), longest after "
        "the warm-up {:.1f} ms\n",
        f.frameMsMean, f.frameMsMax, f.slowest.frame, f.slowest.scene, f.frameMsMaxWarm);
    return out;
}

}  // namespace zo::test
