/*
 * Checks saving and loading the progress record in the SQLite key-value store: which text is
 * stored, what is logged, and what happens when a read or write fails. LoadFromDisk gives a new
 * record when it finds no valid text, and copies a bad text to a .corrupt key so that the next
 * save cannot destroy it. SaveToDisk reports failure by its result and leaves Dirty set, so the
 * caller can try again. Two tests open a second connection to the same database to force such
 * failures.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "progress/game_progress.h"
#include "records_fixture.h"

namespace zo {
namespace {

using ProgressStorage = test::RecordsTest;

constexpr std::string_view kKey = GameProgress::STORE_KEY;

TEST_F(ProgressStorage, FirstStartMakesANewRecordAndWritesNothing) {
    const GameProgress record = GameProgress::LoadFromDisk(store());
    EXPECT_EQ(record, GameProgress());
    // A missing key shows as an empty value in the log. Loading creates no entry; that is left to
    // the first save.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"LoadFromDisk", "KeyValues: ZELTA_ORVO_GAME_PROGRESS = ",
                                                        "No GameProgress found, creating new"}));
    EXPECT_FALSE(store().HasKey(kKey));
}

TEST_F(ProgressStorage, WhiteSpaceIsLikeNoText) {
    // C2 A0 is the no-break space in UTF-8, so white space here means more than the ASCII
    // characters.
    for (const char* blank : {"   ", "\n\t ", "\xC2\xA0"}) {
        ASSERT_TRUE(store().SetString(kKey, blank));
        log.Clear();
        EXPECT_EQ(GameProgress::LoadFromDisk(store()), GameProgress());
        EXPECT_EQ(log.Messages().back(), "No GameProgress found, creating new");
        EXPECT_EQ(store().GetString(kKey), blank) << "a blank text is left as it is";
        EXPECT_FALSE(store().HasKey(std::string(kKey) + ".corrupt"));
    }
}

TEST_F(ProgressStorage, SaveWritesACleanTextThatLoadsBack) {
    GameProgress record;
    record.SetProgress(120, 15, 3, 9);
    record.AddShip(std::make_shared<const ShipStats>("hawk", "Hawk", 1, 20, 150, 40));
    ASSERT_TRUE(record.Dirty());
    log.Clear();

    EXPECT_TRUE(record.SaveToDisk(store()));
    EXPECT_FALSE(record.Dirty());
    // This ToJson call adds the last message compared below. Its text equals the stored one
    // because SaveToDisk writes Dirty as false, even though the record was dirty when the save
    // began.
    const std::string text = record.ToJson();
    EXPECT_EQ(store().GetString(kKey), text);
    EXPECT_NE(text.find(R"("Dirty":false})"), std::string::npos);
    const std::string toJson = "ToJson: GameProgress: Score = 120, Coins = 15, Waves = 3, ShipCount = 2";
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{toJson, "SaveToDisk: ZELTA_ORVO_GAME_PROGRESS = " + text, toJson}));

    log.Clear();
    const GameProgress loaded = GameProgress::LoadFromDisk(store());
    EXPECT_EQ(loaded, record);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"LoadFromDisk", "KeyValues: ZELTA_ORVO_GAME_PROGRESS = " + text,
                                                        "FromJson: " + text}));
}

TEST_F(ProgressStorage, AFailedSaveKeepsTheRecordDirtyAndTheOldText) {
    GameProgress record;
    ASSERT_TRUE(record.SaveToDisk(store()));
    const std::string before = store().GetString(kKey);
    record.SetProgress(1, 1, 1, 1);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store().DatabasePath().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so the store's own connection cannot
    // write until ROLLBACK releases it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(record.SaveToDisk(store()));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // A failed save must not clear the flag, or the caller would take the changes for stored. The
    // next save, with the lock gone, then succeeds.
    EXPECT_TRUE(record.Dirty()) << "the record is still not in the store";
    EXPECT_EQ(store().GetString(kKey), before);
    EXPECT_EQ(log.lines.back().level, LogLevel::Error);
    EXPECT_TRUE(record.SaveToDisk(store()));
    EXPECT_FALSE(record.Dirty());
}

TEST_F(ProgressStorage, ARecordThatCouldNotBeReadIsNeverReplacedUnseen) {
    GameProgress earned;
    earned.SetProgress(5000, 900, 40, 300);
    ASSERT_TRUE(earned.SaveToDisk(store()));
    const std::string stored = store().GetString(kKey);

    // Another connection takes the table away for a while: the load cannot read the key.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store().DatabasePath().c_str(), &other), SQLITE_OK);
    // Renaming the table makes the read fail, which differs from a key that is absent: a valid
    // record is there but cannot be seen, and saving as if this were a first start would replace
    // it.
    ASSERT_EQ(sqlite3_exec(other, "ALTER TABLE key_values RENAME TO away", nullptr, nullptr, nullptr), SQLITE_OK);
    GameProgress record = GameProgress::LoadFromDisk(store());
    ASSERT_EQ(record, GameProgress()) << "the game goes on with a new record";
    record.SetProgress(10, 1, 1, 1);

    EXPECT_FALSE(record.SaveToDisk(store())) << "still unreadable: nothing is written over it";
    EXPECT_TRUE(record.Dirty());
    ASSERT_EQ(sqlite3_exec(other, "ALTER TABLE away RENAME TO key_values", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // The first save after the table is back finds a text that this record did not come from, so
    // it is copied to .corrupt before the new one is written. The save after that makes no further
    // copy.
    EXPECT_TRUE(record.SaveToDisk(store()));
    EXPECT_EQ(store().GetString(std::string(kKey) + ".corrupt"), stored) << "the earned record is kept";
    EXPECT_EQ(store().GetString(kKey), record.ToJson());
    record.SetProgress(1, 1, 1, 1);
    ASSERT_TRUE(record.SaveToDisk(store()));
    EXPECT_FALSE(store().HasKey(std::string(kKey) + ".corrupt.2")) << "kept once, at the first save only";
}

TEST_F(ProgressStorage, EveryKindOfBadTextIsKeptAndANewRecordUsed) {
    const std::string newText = GameProgress().ToJson();
    struct Case {
        std::string text;
        const char* why;  // part of the reason given
    };
    // Each text goes with a part of the expected reason, and an empty part marks a text that must
    // be read. Several numbers sit just past a limit: 9223372036854775808 is one above the 64-bit
    // maximum and 2147483648 one above the 32-bit one. 2023 was no leap year, so its February 29
    // is no date. The 100,000 nested brackets check that depth alone is no reason for refusal: by
    // themselves they are not an object, but inside an unknown member they are skipped.
    const Case cases[] = {
        {"not json", "not valid JSON"},
        {"{", "not valid JSON"},
        {newText.substr(0, newText.size() / 2), "not valid JSON"},  // truncated
        {newText + "{}", "not valid JSON"},                         // something after the record
        {"[]", "not a JSON object"},
        {"null", "not a JSON object"},
        {"42", "not a JSON object"},
        {R"("text")", "not a JSON object"},
        {R"({"Score":"12"})", "member \"Score\": expected an integer, found a string"},
        {R"({"Score":1.5})", "member \"Score\": expected an integer, found a number"},
        {R"({"Score":true})", "expected an integer, found a boolean"},
        {R"({"Score":null})", "expected an integer, found null"},
        {R"({"Score":[]})", "expected an integer, found an array"},
        {R"({"Score":9223372036854775808})", "9223372036854775808 is beyond the range"},
        {R"({"Score":-9223372036854775809})", "is beyond the range"},
        {R"({"Score":123456789012345678901234567890})", "is beyond the range"},
        {R"({"Coins":1e400})", "not valid JSON"},
        {R"({"TotalWaves":2147483648})",
         "member \"TotalWaves\": 2147483648 is beyond the range -2147483648 to 2147483647"},
        {R"({"TotalWaves":-2147483649})", "TotalWaves"},
        {R"({"Ships":null})", "member \"Ships\": expected an array of objects, found null"},
        {R"({"Ships":{}})", "member \"Ships\": expected an array of objects, found an object"},
        {R"({"Ships":[null]})", "every element must be an object"},
        {R"({"Ships":[1]})", "every element must be an object"},
        {R"({"Ships":[[]]})", "every element must be an object"},
        {R"({"Ships":[{"Id":5}]})", "member \"Id\": expected a string or null, found an integer"},
        {R"({"Ships":[{"Name":{}}]})", "member \"Name\": expected a string or null, found an object"},
        {R"({"Ships":[{"Level":2147483648}]})", "member \"Level\": 2147483648 is beyond the range"},
        {R"({"CurrentShip":[]})", "member \"CurrentShip\": expected an object or null, found an array"},
        {R"({"CurrentShip":"hawk"})", "expected an object or null, found a string"},
        {R"({"PlayingTime":"forever"})", "\"forever\" is not a time span"},
        {R"({"PlayingTime":0})", "expected a time span string, found an integer"},
        {R"({"LoadedDate":"2023-02-29T00:00:00"})", "is not an ISO 8601 date"},
        {R"({"LoadedDate":null})", "expected a date string, found null"},
        {R"({"Dirty":"false"})", "member \"Dirty\": expected true or false, found a string"},
        {"{\"Ships\":[{\"Id\":\"\xFF\"}]}", "not valid JSON"},  // a stored text must be well-formed UTF-8
        {R"({"Ships":[{"Id":"\ud800"}]})", "not valid JSON"},   // a lone surrogate
        {std::string(100000, '[') + std::string(100000, ']'), "not a JSON object"},
        {R"({"Foo":)" + std::string(100000, '[') + std::string(100000, ']') + "}", ""},  // deep but valid: read
    };
    // Counts the bad texts so far, to work out the name of the next copy: .corrupt for the first,
    // then .corrupt.2, .corrupt.3 and so on.
    int corruptCount = 0;
    for (const Case& c : cases) {
        // Cut to 80 characters, since the nested texts have 200,000 and more.
        SCOPED_TRACE(c.text.substr(0, 80));
        std::string why;
        const bool valid = GameProgress::TryFromJson(c.text, &why).has_value();
        if (std::string_view(c.why).empty()) {
            EXPECT_TRUE(valid) << why;
            // Leaves the store alone, so after the loop it still holds the last bad text, which
            // the final check loads again.
            continue;
        }
        ASSERT_FALSE(valid);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;

        ASSERT_TRUE(store().SetString(kKey, c.text));
        log.Clear();
        const GameProgress loaded = GameProgress::LoadFromDisk(store());
        EXPECT_EQ(loaded, GameProgress());

        const std::string keptKey =
            std::string(kKey) + ".corrupt" + (corruptCount == 0 ? "" : "." + std::to_string(corruptCount + 1));
        ++corruptCount;
        EXPECT_EQ(store().Find(keptKey), c.text) << "the bad text is kept unchanged under " << keptKey;
        EXPECT_EQ(store().GetString(kKey), c.text) << "the stored text stays until the next save";
        ASSERT_FALSE(log.lines.empty());
        const LogCapture::Line& warning = log.lines.back();
        EXPECT_EQ(warning.level, LogLevel::Warning);
        EXPECT_NE(warning.message.find("ZELTA_ORVO_GAME_PROGRESS is not a valid record"), std::string::npos)
            << warning.message;
        EXPECT_NE(warning.message.find(keptKey), std::string::npos) << warning.message;
    }

    // Loading the same bad text again keeps one copy, not two.
    log.Clear();
    GameProgress::LoadFromDisk(store());
    // With 37 bad texts the last copy is .corrupt.37, so .corrupt.38 must not appear when the same
    // text is loaded once more.
    EXPECT_FALSE(store().HasKey(std::string(kKey) + ".corrupt." + std::to_string(corruptCount + 1)));
}

}  // namespace
}  // namespace zo
