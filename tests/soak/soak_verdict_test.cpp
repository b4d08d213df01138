/*
 * Checks the judge and the reader together on made-up runs. FlatRun writes the text of a flat run,
 * optionally bent by a callback, and Judge reads that text back and judges it, so the writer here
 * must keep to the format that ReadRunStats accepts. The table bends one thing at a time; the
 * other tests cut the text short or feed in broken lines.
 */
#include "soak/soak_verdict.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace zo::test {
namespace {

/// The figures of a run that plays `games` games, each entered and left through the main screen,
/// with the same memory after each; `change` may alter any sample before the file is written.
std::string FlatRun(std::int32_t games, const std::function<void(StatsSample&)>& change = {}) {
    std::vector<StatsSample> samples;
    auto add = [&](std::int64_t frame, const char* scene, std::int32_t begun, std::int64_t objects) {
        StatsSample s;
        s.frame = frame;
        s.time = static_cast<double>(frame) / 60.0;
        s.at = "scene";
        s.scene = scene;
        s.games = begun;
        s.objects = objects;
        s.heapKib = 50000;
        s.rssKib = 80000;
        s.texts = 100;
        s.textKib = 4000;
        s.spritesKib = 3000;
        s.frameMs = 0.5;
        s.frameMsMax = 2.0;
        samples.push_back(s);
    };
    std::ostringstream gameLines;
    // The main screen reached before any game, with a game count of 0.
    add(8, "main_scene", 0, 145);
    for (std::int32_t g = 1; g <= games; ++g) {
        // Game 2, for example, starts at frame 2000, is over at 2900 and is back on the main
        // screen at 2910. The last step must stay later than the second for the game to count as
        // left.
        const std::int64_t start = 1000 * g;
        add(start, "endless_scene", g, 79);
        gameLines << "game n=" << g << " frame=" << start + 900 << " time=1 wave=" << 3 + g << " score=100 coins=10\n";
        add(start + 910, "main_scene", g, 145);
    }
    std::ostringstream out;
    // Game records go before all samples. The reader sorts kinds into separate lists, so this
    // changes no verdict, and it lets a test cut off the last sample without losing a game record.
    out << "limits texts=256 text_kib=8192 sprites_kib=49152\n" << gameLines.str();
    for (StatsSample& s : samples) {
        // Alters samples only; the game records are already written by now.
        if (change) change(s);
        // Every field that ReadSample asks for must appear, even those no case looks at, or the
        // whole text is refused.
        out << "sample frame=" << s.frame << " time=" << s.time << " at=" << s.at << " scene=" << s.scene
            << " games=" << s.games << " wave=" << s.wave << " objects=" << s.objects << " heap_kib=" << s.heapKib
            << " rss_kib=" << s.rssKib << " texts=" << s.texts << " text_kib=" << s.textKib << " text_renders=9"
            << " sprites_kib=" << s.spritesKib << " sprite_bakes=9 ramps_kib=" << s.rampsKib
            << " prepared_kib=" << s.preparedKib << " frame_ms=" << s.frameMs << " frame_ms_max=" << s.frameMsMax
            << "\n";
    }
    return out.str();
}

SoakVerdict Judge(const std::string& text) {
    std::istringstream in(text);
    std::string error;
    const auto stats = ReadRunStats(in, &error);
    EXPECT_TRUE(stats) << error;
    // An unreadable text gives an empty verdict instead of a crash; the expectation above has
    // already failed the test by then.
    return stats ? JudgeSoak(*stats) : SoakVerdict{};
}

bool AfterGame(const StatsSample& s, std::int32_t game) { return s.scene == "main_scene" && s.games == game; }

TEST(SoakVerdict, PassesAFlatRunAndNamesEachBrokenRule) {
    struct Case {
        const char* what;
        std::int32_t games;
        std::function<void(StatsSample&)> change;
        const char* problem;  // part of the one problem expected, or null for none
    };
    const Case cases[] = {
        {"flat", 4, {}, nullptr},
        {"the first main screen, before any game, may differ", 4,
         [](StatsSample& s) {
             if (AfterGame(s, 0)) s.objects = 140;
         },
         nullptr},
        {"a cache filling up during the run", 4,
         [](StatsSample& s) {
             // Texts and heap rise by the same 3000 KiB, so the heap beside the caches stays
             // level, and 7000 KiB of texts is within the bound of 8192.
             if (s.games >= 3) s.textKib += 3000, s.heapKib += 3000;
         },
         nullptr},
        {"an object left over by every game", 4,
         [](StatsSample& s) {
             // The main screens hold 146, 147, 148 and 149 objects; the second already differs
             // from the first, and the check stops there with one problem.
             if (s.scene == "main_scene") s.objects += s.games;
         },
         "live objects"},
        {"an object more at the start of a game", 4,
         [](StatsSample& s) {
             if (s.scene == "endless_scene" && s.games == 4) ++s.objects;
         },
         "endless_scene held"},
        {"heap growth during the warm-up", 4,
         [](StatsSample& s) {
             // Game 1 comes before the warm screen, which follows game 2, so its lower heap is
             // never compared.
             if (AfterGame(s, 1)) s.heapKib -= 5000;
         },
         nullptr},
        {"heap growth after it that stays", 8,
         [](StatsSample& s) {
             // The early window of games 2 to 4 is untouched and the late one of games 6 to 8 is
             // raised throughout: 1500 KiB, above the 1024 allowed.
             if (s.scene == "main_scene" && s.games >= 5) s.heapKib += 1500;
         },
         "grew 1500 KiB"},
        {"heap that grows a little every game", 8,
         [](StatsSample& s) {
             // The lowest early heap is that of game 2 (+800) and the lowest late one that of game
             // 6 (+2400), hence 1600.
             if (s.scene == "main_scene") s.heapKib += 400 * s.games;
         },
         "grew 1600 KiB"},
        {"heap growth within the slack", 8,
         [](StatsSample& s) {
             if (s.scene == "main_scene" && s.games >= 5) s.heapKib += 1000;
         },
         nullptr},
        {"a main screen's buffers of the moment, gone by the next", 8,
         [](StatsSample& s) {
             // Games 4 and 7 each share their window with two screens that were not raised, so
             // both minimums stay the same.
             if (AfterGame(s, 4) || AfterGame(s, 7)) s.heapKib += 3000;
         },
         nullptr},
        {"a cache beyond its bound", 4,
         [](StatsSample& s) {
             // One text more than the 256 in the limits record. Two samples carry this game count,
             // but only the first is reported.
             if (s.games == 2) s.texts = 257;
         },
         "beyond their bounds"},
        {"too few games", 2, {}, "2 games left"},
    };
    for (const Case& c : cases) {
        const SoakVerdict v = Judge(FlatRun(c.games, c.change));
        if (!c.problem) {
            EXPECT_TRUE(v.problems.empty()) << c.what << ": " << (v.problems.empty() ? "" : v.problems[0]);
            continue;
        }
        // Exactly one problem is wanted, so a case must not trip a second rule. A wrong count ends
        // the test and skips the cases after it.
        ASSERT_EQ(v.problems.size(), 1u) << c.what;
        EXPECT_NE(v.problems[0].find(c.problem), std::string::npos) << c.what << ": " << v.problems[0];
    }
}

TEST(SoakVerdict, CountsOnlyGamesLeftBackToTheMainScreen) {
    // The run ends on the game-over dialog of its fourth game.
    std::string text = FlatRun(4);
    // Cuts away the last sample, the main screen after game 4, while the record of game 4 stays in
    // the text.
    text = text.substr(0, text.rfind("sample"));
    const SoakVerdict v = Judge(text);
    EXPECT_TRUE(v.problems.empty()) << v.problems[0];
    ASSERT_EQ(v.figures.games.size(), 3u);
    EXPECT_EQ(v.figures.games.back().wave, 6);
    // The warm-up ends with game 2, and game 3 is the last one with a main screen after it.
    EXPECT_EQ(v.figures.warm.games, 2);
    EXPECT_EQ(v.figures.last.games, 3);
    EXPECT_NE(SoakReport(v.figures).find("3 games played and left (waves 4 5 6; best 6)"), std::string::npos)
        << SoakReport(v.figures);
}

TEST(RunStatsFile, NamesTheLineItCannotRead) {
    // In turn: a missing field, a value that is not a number, an unknown kind and a word without
    // '='.
    for (const char* bad : {"limits texts=1 text_kib=2\n", "sample frame=x\n", "gmae n=1\n", "game n=1 frame\n"}) {
        std::istringstream in(std::string("\n") + bad);
        std::string error;
        EXPECT_FALSE(ReadRunStats(in, &error)) << bad;
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    }
}

}  // namespace
}  // namespace zo::test
