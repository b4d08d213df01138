/*
 * Checks the JSON text and the byte form of a progress record: what is written, what a text reads
 * back as, and how a readable but incomplete text is put in order. Valid texts go mainly through
 * Read, which reports a refused text as a failure and goes on with a new record. Written texts are
 * compared with whole expected strings, so member order and spacing count. The byte tests check
 * the same text as UTF-8, with lenient decoding on the byte path alone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/log.h"
#include "progress/game_progress.h"

namespace zo {
namespace {

// The raw strings join into one text with no white space between them. CurrentShip is absent
// because a new record has none and null members are left out by default, while the starter ship
// is present, so ShipCount is 1.
constexpr const char* kNewRecordText =
    R"({"Score":0,"TotalWaves":0,"Coins":0,"TotalCoins":0,"EnemiesKilled":0,"ShipCount":1,)"
    R"("PlayingTime":"00:00:00","LoadedDate":"0001-01-01T00:00:00",)"
    R"("Ships":[{"Id":"starter_ship","Name":"Starter Ship","Level":1,"Damage":10,"Health":100,"Shield":0}],)"
    R"("Dirty":false})";
constexpr const char* kStarterShipText =
    R"({"Id":"starter_ship","Name":"Starter Ship","Level":1,"Damage":10,"Health":100,"Shield":0})";

// Uses EXPECT because the ASSERT macros return without a value and so need a void function. A
// refused text is recorded as a failure with its reason, and the caller still gets a record to
// work on.
GameProgress Read(std::string_view text) {
    std::string why;
    std::optional<GameProgress> record = GameProgress::TryFromJson(text, &why);
    EXPECT_TRUE(record) << text << "\n" << why;
    return record ? std::move(*record) : GameProgress();
}

TEST(ProgressJson, NewRecordIsWrittenExactly) {
    LogCapture log;
    const GameProgress record;
    EXPECT_EQ(record.ToJson(), kNewRecordText);
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"ToJson: GameProgress: Score = 0, Coins = 0, Waves = 0, ShipCount = 1"});
    EXPECT_EQ(record.Ships().front(), ShipStats::STARTER_SHIP) << "the shared starter ship itself";
}

TEST(ProgressJson, EveryMemberIsWrittenInOrder) {
    GameProgress record;
    record.SetScore(123'456'789'012);
    record.SetTotalWaves(42);
    record.SetCoins(-5);
    record.SetTotalCoins(777);
    record.SetEnemiesKilled(3'000'000'000);
    auto hawk = std::make_shared<const ShipStats>("hawk", "Ястреб \"Ω\"\n\\", 3, 20, 150, 40);
    // The last ship is default-made: its Id and Name are null, so both members are left out and
    // its four numbers are written as 0.
    record.SetShips({ShipStats::STARTER_SHIP, hawk, std::make_shared<const ShipStats>()});
    record.AssignCurrentShip(hawk);
    // 1 day, 2 hours, 3 minutes and 45 / 10 = 4.5 seconds, written as 1.02:03:04.5000000.
    // Multiplying before dividing keeps the half second in whole ticks.
    record.SetPlayingTime({TimeSpan::kTicksPerDay + 2 * TimeSpan::kTicksPerHour + 3 * TimeSpan::kTicksPerMinute +
                           45 * TimeSpan::kTicksPerSecond / 10});
    // A tick is 100 ns, so 2,500,000 ticks are .25 s, and the offset of 330 minutes becomes
    // +05:30. Unlike the time span, the date drops trailing zeros from its fraction.
    record.SetLoadedDate(*DateTime::FromParts(2024, 2, 29, 13, 14, 15, 2'500'000, DateTimeKind::Local, 330));
    record.SetDirty(true);

    const std::string hawkText =
        R"({"Id":"hawk","Name":"Ястреб \"Ω\"\n\\","Level":3,"Damage":20,"Health":150,"Shield":40})";
    const std::string expected =
        R"({"Score":123456789012,"TotalWaves":42,"Coins":-5,"TotalCoins":777,"EnemiesKilled":3000000000,)"
        R"("CurrentShip":)" +
        hawkText +
        R"(,"ShipCount":3,"PlayingTime":"1.02:03:04.5000000",)"
        R"("LoadedDate":"2024-02-29T13:14:15.25+05:30","Ships":[)" +
        std::string(kStarterShipText) + "," + hawkText +
        R"(,{"Level":0,"Damage":0,"Health":0,"Shield":0}],"Dirty":true})";
    EXPECT_EQ(record.ToJson(), expected);
    EXPECT_EQ(Read(expected), record);

    // With none written as null instead of left out.
    const std::string withNulls = record.ToJson({.OmitNullMembers = false});
    EXPECT_NE(withNulls.find(R"({"Id":null,"Name":null,"Level":0)"), std::string::npos) << withNulls;
    // Null members read back as the same record that missing ones do, so the option changes the
    // form of the text and not its meaning.
    EXPECT_EQ(Read(withNulls), record);
    EXPECT_NE(GameProgress().ToJson({.OmitNullMembers = false}).find(R"("CurrentShip":null,"ShipCount")"),
              std::string::npos);
}

TEST(ProgressJson, TextsReadAndWrittenBack) {
    struct Case {
        const char* label;
        std::string text;
        std::string written;  // empty: the same as text
    };
    // Expected lists begin with the starter ship, because reading a list without it adds it and
    // would change the written text.
    const std::string newShips = std::string(R"("Ships":[)") + kStarterShipText + "]";
    // Builds the expected text of a record with zero totals and Dirty false. middle carries
    // CurrentShip, if there is one, up to LoadedDate with its trailing comma, and ships the whole
    // Ships member.
    const auto record = [&](const std::string& middle, const std::string& ships) {
        return R"({"Score":0,"TotalWaves":0,"Coins":0,"TotalCoins":0,"EnemiesKilled":0,)" + middle + ships +
               R"(,"Dirty":false})";
    };
    const std::string zeroTimes = R"("PlayingTime":"00:00:00","LoadedDate":"0001-01-01T00:00:00",)";
    const std::string starter = std::string(kStarterShipText) + ",";
    const Case cases[] = {
        {"the new record", kNewRecordText, ""},
        {"every member missing", "{}", kNewRecordText},
        {"white space around", std::string(" \n\t") + kNewRecordText + "\r\n", kNewRecordText},
        {"unknown members, however deep",
         R"({"Foo":1,"Bar":{"Score":9,"Ships":[1,{"x":[[],{}]}]},"Baz":[null,true,"s",1.5],"Score":5})",
         R"({"Score":5,"TotalWaves":0,"Coins":0,"TotalCoins":0,"EnemiesKilled":0,"ShipCount":1,)" + zeroTimes +
             newShips + R"(,"Dirty":false})"},
        {"members in another letter case are unknown ones", R"({"score":5,"SCORE":6})", kNewRecordText},
        {"a stored ShipCount means nothing", R"({"ShipCount":99,"Ships":[)" + starter + R"({"Id":"b"}]})",
         record(R"("ShipCount":2,)" + zeroTimes,
                R"("Ships":[)" + starter + R"({"Id":"b","Level":0,"Damage":0,"Health":0,"Shield":0}])")},
        {"ShipCount of any type is skipped", R"({"ShipCount":{"n":[1]}})", kNewRecordText},
        {"unknown ship members and nulls",
         R"({"Ships":[)" + starter + R"({"Id":null,"Name":"n","Extra":{"a":1},"Shield":7}]})",
         record(R"("ShipCount":2,)" + zeroTimes,
                R"("Ships":[)" + starter + R"({"Name":"n","Level":0,"Damage":0,"Health":0,"Shield":7}])")},
        {"current ship null is none", R"({"CurrentShip":null})", kNewRecordText},
        {"a current ship", R"({"CurrentShip":{"Id":"x"},"Ships":[)" + starter + R"({"Id":"x"}]})",
         record(R"("CurrentShip":{"Id":"x","Level":0,"Damage":0,"Health":0,"Shield":0},"ShipCount":2,)" + zeroTimes,
                R"("Ships":[)" + starter + R"({"Id":"x","Level":0,"Damage":0,"Health":0,"Shield":0}])")},
        {"limits of every integer",
         R"({"Score":9223372036854775807,"TotalWaves":-2147483648,"Coins":-9223372036854775808,)"
         R"("TotalCoins":0,"EnemiesKilled":1,"Ships":[)" +
             starter + R"({"Level":2147483647,"Damage":-2147483648,"Health":0,"Shield":0}]})",
         R"({"Score":9223372036854775807,"TotalWaves":-2147483648,"Coins":-9223372036854775808,)"
         R"("TotalCoins":0,"EnemiesKilled":1,"ShipCount":2,)" +
             zeroTimes + R"("Ships":[)" + starter +
             R"({"Level":2147483647,"Damage":-2147483648,"Health":0,"Shield":0}],"Dirty":false})"},
        {"time span with days and fraction", R"({"PlayingTime":"12.03:04:05.0600000"})",
         record(R"("ShipCount":1,"PlayingTime":"12.03:04:05.0600000","LoadedDate":"0001-01-01T00:00:00",)", newShips)},
        {"negative time span in short fields", R"({"PlayingTime":"-1:2:3.5"})",
         record(R"("ShipCount":1,"PlayingTime":"-01:02:03.5000000","LoadedDate":"0001-01-01T00:00:00",)", newShips)},
        {"date without zone", R"({"LoadedDate":"2023-07-14T08:09:10.1200"})",
         record(R"("ShipCount":1,"PlayingTime":"00:00:00","LoadedDate":"2023-07-14T08:09:10.12",)", newShips)},
        {"date in UTC", R"({"LoadedDate":"2023-07-14T08:09:10Z"})",
         record(R"("ShipCount":1,"PlayingTime":"00:00:00","LoadedDate":"2023-07-14T08:09:10Z",)", newShips)},
        {"date with an offset keeps it", R"({"LoadedDate":"2023-07-14T08:09:10.0000001-09:30"})",
         record(R"("ShipCount":1,"PlayingTime":"00:00:00","LoadedDate":"2023-07-14T08:09:10.0000001-09:30",)",
                newShips)},
        {"dirty as the text says", R"({"Dirty":true})",
         R"({"Score":0,"TotalWaves":0,"Coins":0,"TotalCoins":0,"EnemiesKilled":0,"ShipCount":1,)" + zeroTimes +
             newShips + R"(,"Dirty":true})"},
        {"string escapes",
         R"({"Ships":[)" + starter + R"({"Id":"\u0041\/\"\\\b\f\n\r\t\u0001\u001f\u007f\u00e9\ud83d\ude80"}]})",
         record(R"("ShipCount":2,)" + zeroTimes,
                "\"Ships\":[" + starter +
                    "{\"Id\":\"A/\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\xC3\xA9\xF0\x9F\x9A\x80\","
                    "\"Level\":0,\"Damage\":0,\"Health\":0,\"Shield\":0}]")},
        {"a later member wins", R"({"Score":1,"Score":2,"Ships":[{"Id":"z"}],"Ships":[)" + starter + R"({"Id":"y"}]})",
         R"({"Score":2,"TotalWaves":0,"Coins":0,"TotalCoins":0,"EnemiesKilled":0,"ShipCount":2,)" + zeroTimes +
             R"("Ships":[)" + starter + R"({"Id":"y","Level":0,"Damage":0,"Health":0,"Shield":0}],"Dirty":false})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const GameProgress first = Read(c.text);
        const std::string written = first.ToJson();
        EXPECT_EQ(written, c.written.empty() ? c.text : c.written);
        EXPECT_EQ(Read(written), first) << "written text reads back equal";
        // The input may be in a loose form, so stability is tested from the first written text on:
        // reading that and writing it again must give the same characters.
        EXPECT_EQ(Read(written).ToJson(), written) << "the written form is stable";
    }
}

TEST(ProgressJson, ReadingStartsFromANewRecordAndLogsTheText) {
    LogCapture log;
    const GameProgress record = Read(R"({"Coins":3})");
    // The whole list of messages is compared, so a text without Ships must give no warning: the
    // starter ship comes from the new record and not from a repair.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{R"(FromJson: {"Coins":3})"});
    EXPECT_EQ(record.Coins(), 3);
    ASSERT_EQ(record.ShipCount(), 1);
    EXPECT_EQ(record.Ships()[0], ShipStats::STARTER_SHIP) << "a text without Ships keeps the starter ship";
    EXPECT_EQ(record.CurrentShip(), nullptr);
    EXPECT_FALSE(record.Dirty());

    // Ships read from a text are new objects, the current ship one of its own.
    const GameProgress withShips = Read(R"({"CurrentShip":{"Id":"starter_ship"},"Ships":[{"Id":"starter_ship"}]})");
    EXPECT_NE(withShips.Ships()[0], ShipStats::STARTER_SHIP);
    EXPECT_NE(withShips.CurrentShip(), withShips.Ships()[0]);
    EXPECT_EQ(*withShips.CurrentShip(), *withShips.Ships()[0]);
}

TEST(ProgressJson, ARecordReadAlwaysOwnsTheStarterShipAndFliesAnOwnedOne) {
    struct Case {
        const char* text;
        std::vector<std::string> ships;  // ids, in order
        std::optional<std::string> current;
        int warnings;
    };
    // Reading repairs two things, with one warning for each. A list without the starter ship gets
    // it at the front, while one that has it further down keeps its order. A current ship whose id
    // is not in the list becomes the starter ship, but a missing one stays missing. With an empty
    // CurrentShip and an empty Ships both repairs apply, giving 2 warnings; Coins of -1 gives
    // none.
    const Case cases[] = {
        {R"({"Coins":-1,"Ships":[]})", {"starter_ship"}, std::nullopt, 1},
        {R"({"Ships":[{"Id":"hawk"},{"Id":"owl"}]})", {"starter_ship", "hawk", "owl"}, std::nullopt, 1},
        {R"({"CurrentShip":{"Id":"hawk"},"Ships":[{"Id":"hawk"}]})", {"starter_ship", "hawk"}, "hawk", 1},
        {R"({"CurrentShip":{"Id":"ghost"},"Ships":[{"Id":"hawk"},{"Id":"starter_ship"}]})",
         {"hawk", "starter_ship"},
         "starter_ship",
         1},
        {R"({"CurrentShip":{},"Ships":[]})", {"starter_ship"}, "starter_ship", 2},
        {R"({"CurrentShip":{"Id":"hawk"},"Ships":[{"Id":"starter_ship"},{"Id":"hawk"}]})",
         {"starter_ship", "hawk"},
         "hawk",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        const GameProgress record = Read(c.text);
        std::vector<std::string> ids;
        for (const ShipStatsRef& ship : record.Ships()) ids.push_back(ship->Id().value_or("?"));
        EXPECT_EQ(ids, c.ships);
        ASSERT_EQ(record.CurrentShip() != nullptr, c.current.has_value());
        if (c.current) {
            EXPECT_EQ(record.CurrentShip()->Id(), c.current);
        }
        // Only warnings are counted, since the log also holds the line with the text being read.
        EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                                [](const auto& line) { return line.level == LogLevel::Warning; }),
                  c.warnings);
    }
}

// FromJson hides the failure from its caller, unlike TryFromJson, which returns nothing and gives
// the reason. The log is then the one sign of it: first the text, then a warning that names the
// bad member.
TEST(ProgressJson, FromJsonGivesANewRecordForABadText) {
    LogCapture log;
    EXPECT_EQ(GameProgress::FromJson(R"({"Score":"many"})"), GameProgress());
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[1].level, LogLevel::Warning);
    EXPECT_NE(log.lines[1].message.find("Score"), std::string::npos) << log.lines[1].message;
}

TEST(ProgressBytes, AreTheJsonTextInUtf8) {
    GameProgress record;
    record.AddShip(std::make_shared<const ShipStats>("drake", "Dráčik 竜 🐉", 1, 2, 3, 4));
    LogCapture log;
    const std::vector<std::uint8_t> bytes = record.ToBytes();
    const std::string text = record.ToJson();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_NE(bytes[0], 0xEF) << "no byte-order mark";
    EXPECT_NE(text.find("Dr\xC3\xA1\xC4\x8Dik \xE7\xAB\x9C \xF0\x9F\x90\x89"), std::string::npos)
        << "multi-byte UTF-8, not escaped";

    log.Clear();
    const GameProgress back = GameProgress::FromBytes(bytes);
    EXPECT_EQ(back, record);
    EXPECT_EQ(back.Ships()[1]->Name(), "Dráčik 竜 🐉");
    ASSERT_GE(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].message, "FromBytes");
    EXPECT_EQ(log.lines[1].message, "FromJson: " + text);
}

TEST(ProgressBytes, MalformedUtf8ReadsAsReplacementCharacters) {
    // The string is split after \xFF because a hex escape takes every hex digit that follows, and
    // b is one. The two malformed parts differ: FF can never occur in UTF-8, while E2 82 is the
    // start of a three-byte character cut short. Each is read as a single U+FFFD, the bytes EF BF
    // BD.
    const std::string raw =
        "{\"Ships\":[{\"Id\":\"starter_ship\"},{\"Id\":\"a\xFF"
        "b\",\"Name\":\"\xE2\x82\"}]}";
    const std::vector<std::uint8_t> bytes(raw.begin(), raw.end());
    std::string why;
    const std::optional<GameProgress> record = GameProgress::TryFromBytes(bytes, &why);
    ASSERT_TRUE(record) << why;
    EXPECT_EQ(record->Ships()[1]->Id(),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(record->Ships()[1]->Name(), "\xEF\xBF\xBD");
    // The same bytes as a stored text are not valid JSON: only the byte form decodes leniently.
    EXPECT_FALSE(GameProgress::TryFromJson(raw));

    // A name holding malformed UTF-8 is written as U+FFFD, so the text always reads back.
    GameProgress withBadName;
    // C0 cannot occur in valid UTF-8. Without the replacement the written text would be refused by
    // TryFromJson, as raw was above.
    withBadName.SetShips({std::make_shared<const ShipStats>("x", "bad\xC0name", 1, 1, 1, 1)});
    const std::string written = withBadName.ToJson();
    EXPECT_NE(written.find("bad\xEF\xBF\xBDname"), std::string::npos);
    EXPECT_TRUE(GameProgress::TryFromJson(written));
}

}  // namespace
}  // namespace zo
