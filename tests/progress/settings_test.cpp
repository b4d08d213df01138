/*
 * Pins down the exact JSON text of the settings record, the texts it accepts or refuses, and what
 * loading and saving do to the key-value store and the log. The parsing tests need no store: they
 * pass text through TryFromJson, which returns nothing and gives a reason when it refuses, and
 * through ToJson for the way back. The storage tests run on the records fixture, whose fresh store
 * and log capture belong to one test at a time. Expected texts and log messages are mostly
 * compared whole, so a change of format, member order or wording shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "progress/game_settings.h"
#include "progress/json_text.h"
#include "records_fixture.h"

namespace zo {
namespace {

using SettingsStorage = test::RecordsTest;

// A value that cannot be written fails the calling test through EXPECT_TRUE, but the test goes on
// with whatever text was appended.
std::string Float(float value) {
    std::string out;
    EXPECT_TRUE(AppendJsonFloat(out, value));
    return out;
}

TEST(SettingsJson, NewRecordTextAndTextForm) {
    LogCapture log;
    const GameSettings settings;
    EXPECT_EQ(settings.ToJson(), R"({"MusicVolume":0.5,"FxVolume":0.5,"ControlMode":1})");
    EXPECT_EQ(settings.ToString(), R"(GameSettings: {"MusicVolume":0.5,"FxVolume":0.5,"ControlMode":1})");
    // The capture was set up before the record was made, so this covers construction as well as
    // both text forms.
    EXPECT_TRUE(log.lines.empty()) << "writing and reading settings log nothing";
    GameSettings::TryFromJson(settings.ToJson());
    EXPECT_TRUE(log.lines.empty());
}

TEST(SettingsJson, FloatsTakeTheShortestFormThatReadsBack) {
    // The digits decide the layout along with the size: 16777216 is larger than 1e7 but is written
    // plainly, while 1e7, with its single digit, takes an exponent. On the small side 0.0001 is
    // still plain and 1e-5 is not. A whole number in plain form keeps ".0".
    const std::pair<float, const char*> cases[] = {
        {1.0f, "1.0"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {0.5f, "0.5"},
        {0.1f, "0.1"},
        {0.75f, "0.75"},
        {100.0f, "100.0"},
        {-0.25f, "-0.25"},
        {123456.7f, "123456.7"},
        {1.0f / 3.0f, "0.333333343"},  // seven digits read back as another float
        {0.3f * 3.0f, "0.900000036"},
        {16777216.0f, "16777216.0"},
        {1e7f, "1E+07"},
        {1e-5f, "1E-05"},
        {0.0001f, "0.0001"},
        {std::numeric_limits<float>::max(), "3.40282347E+38"},
        {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(Float(value), text);
        std::string why;
        const auto read = GameSettings::TryFromJson(std::string(R"({"MusicVolume":)") + text + "}", &why);
        ASSERT_TRUE(read) << text << ": " << why;
        EXPECT_EQ(read->MusicVolume(), value) << text;
        // The equality above cannot tell -0.0 from 0.0, so the sign is compared separately.
        EXPECT_EQ(std::signbit(read->MusicVolume()), std::signbit(value)) << text;
    }
    std::string out;
    // Both refused values go to the same string, so the one check at the end shows that neither
    // left a partial text behind.
    EXPECT_FALSE(AppendJsonFloat(out, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(AppendJsonFloat(out, -std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(out.empty());
}

TEST(SettingsJson, AVolumeOfMinusZeroIsWrittenAsZero) {
    GameSettings settings;
    settings.SetMusicVolume(-0.0f);
    settings.SetFxVolume(-0.0f);
    EXPECT_EQ(settings.ToJson(), R"({"MusicVolume":0.0,"FxVolume":0.0,"ControlMode":1})");
    // The reader keeps the sign of -0.0, as the float test checks, so for a record that was read
    // it is ToJson that drops it. The second member gives the same zero in integer form.
    const auto read = GameSettings::TryFromJson(R"({"MusicVolume":-0.0,"FxVolume":-0})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ToJson(), R"({"MusicVolume":0.0,"FxVolume":0.0,"ControlMode":1})");
}

TEST(SettingsJson, TextsReadAndWrittenBack) {
    // A null second text means the first comes back unchanged. Members left out take their
    // defaults, unknown ones are skipped with all they nest, and names match by case: "fxvolume":9
    // comes last but does not replace the 0.25. The long decimal is rounded to the nearest float,
    // hence its different digits on the way back.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"MusicVolume":0.5,"FxVolume":0.5,"ControlMode":1})", nullptr},
        {R"({"ControlMode":0})", R"({"MusicVolume":0.5,"FxVolume":0.5,"ControlMode":0})"},
        {R"({"MusicVolume":0.2})", R"({"MusicVolume":0.2,"FxVolume":0.5,"ControlMode":1})"},
        {R"({"MusicVolume":1,"FxVolume":0})", R"({"MusicVolume":1.0,"FxVolume":0.0,"ControlMode":1})"},
        {R"({"FxVolume":2.5e-1,"Extra":{"a":[1,{"b":null}]},"fxvolume":9})",
         R"({"MusicVolume":0.5,"FxVolume":0.25,"ControlMode":1})"},
        {"{}", R"({"MusicVolume":0.5,"FxVolume":0.5,"ControlMode":1})"},
        {R"({"MusicVolume":0.123456789012345})", R"({"MusicVolume":0.123456791,"FxVolume":0.5,"ControlMode":1})"},
    };
    for (const auto& [text, written] : cases) {
        std::string why;
        const auto read = GameSettings::TryFromJson(text, &why);
        ASSERT_TRUE(read) << text << ": " << why;
        EXPECT_EQ(read->ToJson(), written ? written : text);
        EXPECT_EQ(GameSettings::TryFromJson(read->ToJson()), read);
    }
    EXPECT_EQ(GameSettings::TryFromJson(R"({"ControlMode":0})")->ControlMode(), ControlModeType::joystick);
    EXPECT_EQ(GameSettings::TryFromJson(R"({"ControlMode":1})")->FxVolume(), 0.5f);

    // A volume with no JSON form is left out and reads back as the default.
    GameSettings odd;
    odd.SetFxVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(odd.ToJson(), R"({"MusicVolume":0.5,"ControlMode":1})");
    // With nulls kept, the member is written as null, a value the reader refuses for a volume;
    // leaving it out is what lets the record load again.
    EXPECT_EQ(odd.ToJson({.OmitNullMembers = false}), R"({"MusicVolume":0.5,"FxVolume":null,"ControlMode":1})");
    EXPECT_EQ(GameSettings::TryFromJson(odd.ToJson())->FxVolume(), 0.5f);
}

TEST(SettingsJson, BadTextsAreRefused) {
    // The second text is a fragment to be found in the reason. 4294967297 is 2^32 + 1: cut down to
    // 32 bits it would be 1, a valid control mode, so the range has to be checked before
    // narrowing. A volume may be written as an integer, but a control mode may not be written as
    // 1.0. The two large volumes lie beyond the greatest float, about 3.4e38.
    const std::pair<const char*, const char*> cases[] = {
        {"", "not valid JSON"},
        {"{\"MusicVolume\":0.5", "not valid JSON"},
        {"[1]", "not a JSON object"},
        {"0.5", "not a JSON object"},
        {R"({"ControlMode":2})", "member \"ControlMode\": 2 is not a control mode"},
        {R"({"ControlMode":-1})", "is not a control mode"},
        {R"({"ControlMode":1.0})", "expected an integer, found a number"},
        {R"({"ControlMode":"touch"})", "expected an integer, found a string"},
        {R"({"ControlMode":4294967297})", "beyond the range"},
        {R"({"MusicVolume":"loud"})", "member \"MusicVolume\": expected a number, found a string"},
        {R"({"MusicVolume":null})", "expected a number, found null"},
        {R"({"MusicVolume":[0.5]})", "expected a number, found an array"},
        {R"({"FxVolume":{}})", "expected a number, found an object"},
        {R"({"FxVolume":1e39})", "beyond the range of a single-precision float"},
        {R"({"FxVolume":-3.5e38})", "beyond the range of a single-precision float"},
    };
    for (const auto& [text, problem] : cases) {
        std::string why;
        EXPECT_FALSE(GameSettings::TryFromJson(text, &why)) << text;
        EXPECT_NE(why.find(problem), std::string::npos) << text << ": " << why;
    }
    // Capturing starts only here, so the count covers FromJson alone: it turns a refusal into the
    // defaults and one warning.
    LogCapture log;
    EXPECT_EQ(GameSettings::FromJson("nope"), GameSettings());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
}

TEST_F(SettingsStorage, FirstStartGivesTheDefaultsAndWritesNothing) {
    const GameSettings settings = GameSettings::LoadFromDisk(store());
    EXPECT_EQ(settings.MusicVolume(), 0.5f);
    EXPECT_EQ(settings.FxVolume(), 0.5f);
    EXPECT_EQ(settings.ControlMode(), ControlModeType::touch);
    // The value after the equals sign is empty because the key does not exist yet.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"LoadFromDisk", "KeyValues: ZELTA_ORVO_GAME_SETTINGS = ",
                                                        "No GameSettings found, creating new"}));
    EXPECT_FALSE(store().HasKey(GameSettings::STORE_KEY));
    // A text of nothing but whitespace counts as no record, not as a broken one. The log still
    // holds the first load's messages, so only the last one is checked.
    ASSERT_TRUE(store().SetString(GameSettings::STORE_KEY, " \t "));
    EXPECT_EQ(GameSettings::LoadFromDisk(store()), GameSettings());
    EXPECT_EQ(log.Messages().back(), "No GameSettings found, creating new");
}

TEST_F(SettingsStorage, SavedSettingsLoadBack) {
    GameSettings settings;
    settings.SetMusicVolume(1.0f);
    settings.SetFxVolume(0.3f);
    settings.SetControlMode(ControlModeType::joystick);
    // Each exact list of messages below needs an empty log, so it is cleared before the save and
    // again before the load.
    log.Clear();
    ASSERT_TRUE(settings.SaveToDisk(store()));
    const std::string text = R"({"MusicVolume":1.0,"FxVolume":0.3,"ControlMode":0})";
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"SaveToDisk: ZELTA_ORVO_GAME_SETTINGS = " + std::string(text)});
    EXPECT_EQ(store().GetString(GameSettings::STORE_KEY), text);

    log.Clear();
    EXPECT_EQ(GameSettings::LoadFromDisk(store()), settings);
    // A record that is found adds no third message, unlike the first start.
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"LoadFromDisk", "KeyValues: ZELTA_ORVO_GAME_SETTINGS = " + text}));
}

TEST_F(SettingsStorage, ABadTextIsKeptAndTheDefaultsUsed) {
    // The volume is valid and only the control mode is not, yet the whole record is given up: the
    // load returns 0.5 for the music, not 0.8.
    const std::string bad = R"({"MusicVolume":0.8,"ControlMode":7})";
    ASSERT_TRUE(store().SetString(GameSettings::STORE_KEY, bad));
    EXPECT_EQ(GameSettings::LoadFromDisk(store()), GameSettings());
    EXPECT_EQ(store().Find("ZELTA_ORVO_GAME_SETTINGS.corrupt"), bad);
    EXPECT_EQ(log.lines.back().level, LogLevel::Warning);
    EXPECT_NE(log.lines.back().message.find("ZELTA_ORVO_GAME_SETTINGS is not a valid record"), std::string::npos);
    // The warning also names the member at fault, so the reason from parsing reaches the log.
    EXPECT_NE(log.lines.back().message.find("ControlMode"), std::string::npos) << log.lines.back().message;
}

}  // namespace
}  // namespace zo
