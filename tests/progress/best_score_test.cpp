// The best single-game score under its own key: what reads as a score, what a missing or broken
// text gives, and that the progress record's text is left alone.
#include <gtest/gtest.h>

#include "progress/best_score_record.h"
#include "progress/game_progress.h"
#include "records_fixture.h"

namespace zo {
namespace {

using BestScoreStorage = test::RecordsTest;

// Whitespace around the digits is dropped, but a sign, a space between digits or any trailing
// character refuses the whole text. INT64_MAX is the last value accepted: one more gives no score,
// neither a wrapped negative number nor a clamped one.
TEST(BestScoreParsing, ReadsPlainDigitsAndNothingElse) {
    const struct {
        const char* text;
        std::optional<std::int64_t> score;
    } cases[] = {
        {"0", 0},
        {"12345", 12345},
        {" 42\n", 42},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},  // beyond 64 bits
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"", std::nullopt},
        {"{\"Score\":3}", std::nullopt},
    };
    // The quotes keep the empty and the padded texts visible in a failure message.
    for (const auto& c : cases) EXPECT_EQ(ParseBestScore(c.text), c.score) << '"' << c.text << '"';
}

TEST_F(BestScoreStorage, APlayerFromBeforeTheBestWasKeptStartsAtZeroWithTheirRecordUntouched) {
    // This record carries a Score of 500, yet the best score loads as 0: it is not derived from
    // the progress record.
    const std::string earlier =
        R"({"Score":500,"TotalWaves":9,"Coins":40,"TotalCoins":60,"EnemiesKilled":31,"ShipCount":1,"PlayingTime":"00:00:00","LoadedDate":"0001-01-01T00:00:00","Ships":[{"Id":"starter_ship","Name":"Starter Ship","Level":1,"Damage":10,"Health":100,"Shield":0}],"Dirty":false})";
    ASSERT_TRUE(store().SetString(GameProgress::STORE_KEY, earlier));
    EXPECT_EQ(LoadBestScore(store()), 0);

    ASSERT_TRUE(SaveBestScore(store(), 1234));
    EXPECT_EQ(LoadBestScore(store()), 1234);
    EXPECT_EQ(store().GetString(BEST_SCORE_STORE_KEY), "1234");
    // Compared as text, so even a rewrite of the record with equal values would fail here.
    EXPECT_EQ(store().GetString(GameProgress::STORE_KEY), earlier);
    EXPECT_EQ(GameProgress::LoadFromDisk(store()).Score(), 500);
}

TEST_F(BestScoreStorage, ATextThatIsNoScoreIsKeptAsideAndCountsAsZero) {
    ASSERT_TRUE(store().SetString(BEST_SCORE_STORE_KEY, "lots"));
    // This load is what puts the unreadable text under the .corrupt key, so it has to run before
    // the next check.
    EXPECT_EQ(LoadBestScore(store()), 0);
    EXPECT_EQ(store().GetString(std::string(BEST_SCORE_STORE_KEY) + ".corrupt"), "lots");
}

}  // namespace
}  // namespace zo
