/*
 * Checks how a progress record changes in memory: adding a game's results, coins and ships,
 * choosing the current ship and merging with another record. Several tests clear Dirty between
 * steps, since operations such as AddShip and SetProgress set it, and then see whether the next
 * step sets it again. Ships are held by shared pointer, so some checks compare pointers to tell
 * the owned ship from another with the same id. Some log checks go by index, so an added message
 * moves them.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/log.h"
#include "progress/game_progress.h"

namespace zo {
namespace {

constexpr auto kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr auto kMax32 = std::numeric_limits<std::int32_t>::max();

// Each call makes a new object, so two ships with the same id can still be told apart by pointer.
ShipStatsRef Ship(const char* id) { return std::make_shared<const ShipStats>(id, id, 1, 10, 100, 0); }

TEST(ProgressOperations, SetProgressAddsAGameToEveryTotal) {
    LogCapture log;
    GameProgress record;
    record.SetProgress(0, 0, 0, 0);
    EXPECT_TRUE(record.Dirty()) << "dirty even when nothing was earned";
    EXPECT_EQ(record.Score(), 0);

    record.SetDirty(false);
    // Over the two games score is 120 + 30 = 150, coins 15 + 5 = 20, waves 3 + 2 = 5 and kills 9 +
    // 1 = 10. Coins go to both the balance and TotalCoins.
    record.SetProgress(120, 15, 3, 9);
    record.SetProgress(30, 5, 2, 1);
    EXPECT_TRUE(record.Dirty());
    EXPECT_EQ(record.Score(), 150) << "a running sum, not the best game";
    EXPECT_EQ(record.Coins(), 20);
    EXPECT_EQ(record.TotalCoins(), 20);
    EXPECT_EQ(record.TotalWaves(), 5);
    EXPECT_EQ(record.EnemiesKilled(), 10);
    // Index 1, because the call with zeros above wrote the first message.
    EXPECT_EQ(log.Messages()[1], "SetProgress: score = 120, coins = 15, waves = 3, enemiesKilled = 9");
}

TEST(ProgressOperations, TotalsStopAtTheirBounds) {
    GameProgress record;
    record.SetScore(kMax64 - 1);
    record.SetCoins(kMax64 - 10);
    record.SetTotalCoins(kMax64);
    record.SetTotalWaves(kMax32 - 1);
    record.SetEnemiesKilled(kMax64);
    // Each sum would overflow, for example the coins at maximum - 10 + 100, and stays at the
    // maximum of its type instead. The wave count is 32-bit and stops at 2147483647.
    record.SetProgress(kMax64, 100, kMax32, 1);
    EXPECT_EQ(record.Score(), kMax64);
    EXPECT_EQ(record.Coins(), kMax64);
    EXPECT_EQ(record.TotalCoins(), kMax64);
    EXPECT_EQ(record.TotalWaves(), kMax32);
    EXPECT_EQ(record.EnemiesKilled(), kMax64);

    record.SetCoins(kMin64 + 5);
    record.AddCoins(std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(record.Coins(), kMin64);
    // The balance is at its minimum and stays there, while score and waves become maximum +
    // minimum = -1, which needs no limiting.
    record.SetProgress(kMin64, kMin64, std::numeric_limits<std::int32_t>::min(), kMin64);
    EXPECT_EQ(record.Coins(), kMin64);
    EXPECT_EQ(record.Score(), kMax64 + kMin64) << "far from the bound, an ordinary sum";
    EXPECT_EQ(record.TotalWaves(), -1);
}

TEST(ProgressOperations, AddCoinsChangesOnlyTheBalance) {
    LogCapture log;
    GameProgress record;
    record.SetProgress(0, 500, 0, 0);
    record.SetDirty(false);
    record.AddCoins(-500);
    EXPECT_EQ(record.Coins(), 0);
    EXPECT_EQ(record.TotalCoins(), 500);
    EXPECT_TRUE(record.Dirty());
    record.AddCoins(-1);
    EXPECT_EQ(record.Coins(), -1) << "the record sets no lower bound";
    EXPECT_EQ(log.Messages()[1], "AddCoins -500");
}

TEST(ProgressOperations, AddShipAppendsUnlessTheIdIsOwned) {
    LogCapture log;
    GameProgress record;
    const ShipStatsRef hawk = Ship("hawk");
    record.AddShip(hawk);
    ASSERT_EQ(record.ShipCount(), 2);
    EXPECT_EQ(record.Ships()[1], hawk) << "the ship itself, not a copy";
    EXPECT_TRUE(record.Dirty());
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"AddShip ShipStats"});

    record.SetDirty(false);
    log.Clear();
    // The id alone decides: other stats under an owned id do not replace the ship. Neither a
    // duplicate nor a null ship marks the record dirty.
    record.AddShip(std::make_shared<const ShipStats>("starter_ship", "Another", 9, 9, 9, 9));
    record.AddShip(nullptr);
    EXPECT_EQ(record.ShipCount(), 2);
    EXPECT_FALSE(record.Dirty());
    EXPECT_EQ(log.Messages()[1], "Aborting ship add, ship already exists");
    EXPECT_EQ(log.lines[3].level, LogLevel::Warning);

    // Ids compare exactly.
    record.AddShip(Ship("Hawk"));
    EXPECT_EQ(record.ShipCount(), 3);
}

TEST(ProgressOperations, SetCurrentShipPicksTheOwnedShip) {
    LogCapture log;
    GameProgress record;
    const ShipStatsRef hawk = Ship("hawk");
    record.AddShip(hawk);
    record.SetDirty(false);

    // An id that is not owned leaves the current ship and Dirty as they were.
    record.SetCurrentShip(ShipStats("unknown", "x", 1, 1, 1, 1));
    EXPECT_EQ(record.CurrentShip(), nullptr);
    EXPECT_FALSE(record.Dirty());

    const ShipStats lookalike("hawk", "other", 5, 5, 5, 5);
    record.SetCurrentShip(lookalike);
    EXPECT_EQ(record.CurrentShip(), hawk) << "the list element, not the argument";
    EXPECT_TRUE(record.Dirty());
    EXPECT_EQ(log.Messages().back(), "SetCurrentShip: ship = ShipStats");
}

TEST(ProgressOperations, MergeTakesTheLargerTotalsAndTheLongerShipList) {
    struct Totals {
        // The cases fill these in order: score, coins, TotalCoins, kills and last the waves.
        std::int64_t score, coins, totalCoins, kills;
        std::int32_t waves;
    };
    struct Case {
        const char* label;
        Totals mine, theirs, expected;
        bool dirty;
    };
    // Score, coins, kills and waves are merged one by one by the larger value, so the result can
    // mix both records: 10, 20, 40 and 50 in the mixed case, with TotalCoins left at 3. Dirty is
    // set when something was taken.
    const Case cases[] = {
        {"everything equal", {5, 5, 5, 5, 5}, {5, 5, 5, 5, 5}, {5, 5, 5, 5, 5}, false},
        {"only TotalCoins larger there: not merged", {5, 5, 5, 5, 5}, {5, 5, 900, 5, 5}, {5, 5, 5, 5, 5}, false},
        {"all larger there", {1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}, {10, 20, 3, 40, 50}, true},
        {"all smaller there", {10, 20, 30, 40, 50}, {1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}, false},
        {"mixed", {10, 2, 3, 40, 5}, {1, 20, 300, 4, 50}, {10, 20, 3, 40, 50}, true},
        {"coins spent here come back", {100, 0, 500, 7, 3}, {100, 500, 500, 7, 3}, {100, 500, 500, 7, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // These setters leave Dirty false, so a true value after the merge comes from the merge.
        const auto make = [](const Totals& t) {
            GameProgress r;
            r.SetScore(t.score);
            r.SetCoins(t.coins);
            r.SetTotalCoins(t.totalCoins);
            r.SetEnemiesKilled(t.kills);
            r.SetTotalWaves(t.waves);
            return r;
        };
        GameProgress mine = make(c.mine);
        const GameProgress theirs = make(c.theirs);
        const GameProgress theirsBefore = theirs;
        mine.MergeWith(theirs);
        EXPECT_EQ(mine.Score(), c.expected.score);
        EXPECT_EQ(mine.Coins(), c.expected.coins);
        EXPECT_EQ(mine.TotalCoins(), c.expected.totalCoins);
        EXPECT_EQ(mine.EnemiesKilled(), c.expected.kills);
        EXPECT_EQ(mine.TotalWaves(), c.expected.waves);
        EXPECT_EQ(mine.Dirty(), c.dirty);
        EXPECT_EQ(theirs, theirsBefore);
    }
}

TEST(ProgressOperations, MergeShipListsByCount) {
    LogCapture log;
    const ShipStatsRef a = Ship("a"), b = Ship("b"), c = Ship("c");

    // Three ships there, two here: the whole list is taken, even ships only this record owned go.
    GameProgress mine;
    mine.AddShip(a);
    GameProgress theirs;
    theirs.AddShip(b);
    theirs.AddShip(c);
    theirs.AssignCurrentShip(b);
    theirs.SetPlayingTime({12345});
    mine.SetDirty(false);
    log.Clear();
    mine.MergeWith(theirs);
    EXPECT_EQ(log.Messages()[0], "MergeWith: GameProgress: Score = 0, Coins = 0, Waves = 0, ShipCount = 3");
    // The elements are shared pointers, so this shows that the same ship objects are taken over
    // and not copies of them.
    EXPECT_EQ(mine.Ships(), theirs.Ships());
    EXPECT_TRUE(mine.Dirty());
    EXPECT_EQ(mine.CurrentShip(), nullptr) << "the current ship is not taken";
    EXPECT_EQ(mine.PlayingTime(), TimeSpan{}) << "nor the playing time";

    // The lists are separate afterwards: adding to one leaves the other.
    mine.AddShip(Ship("d"));
    EXPECT_EQ(theirs.ShipCount(), 3);

    // Two different ships on each side: this record's list stays.
    GameProgress left, right;
    left.AddShip(a);
    right.AddShip(b);
    // Two ships against two is not a longer list, so nothing is taken and Dirty, cleared here
    // after AddShip set it, stays false.
    left.SetDirty(false);
    left.MergeWith(right);
    EXPECT_EQ(left.Ships()[1], a);
    EXPECT_FALSE(left.Dirty());
}

TEST(ProgressOperations, TextFormShowsTheMainTotals) {
    GameProgress record;
    record.SetProgress(-7, 12, 3, 0);
    EXPECT_EQ(record.ToString(), "GameProgress: Score = -7, Coins = 12, Waves = 3, ShipCount = 1");
}

}  // namespace
}  // namespace zo
