// The service identifiers file.
#include "services/service_ids.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zo {
namespace {

// The text comes back unparsed, so that a case below can spoil one place in it and leave the rest
// valid.
std::string ShippedText() {
    std::ifstream in(std::string(ZO_ASSETS_DIR) + "/" + std::string(kServiceIdsFile));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ServiceIds, TheShippedFileHasEveryIdentifierInItsForm) {
    std::string error;
    const std::optional<ServiceIds> ids = LoadServiceIds(ZO_ASSETS_DIR, &error);
    ASSERT_TRUE(ids) << error;
    // The loop takes its names and member pointers from the type itself, so an identifier added to
    // that table is checked without a change here. The trace names the one that fails.
    for (const auto& [name, member] : GPGSIds::Members()) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ((ids->GameServices.*member).size(), 18u);
    }
    EXPECT_TRUE(ids->GameServices.Valid());
    // 38 is the length of the form: 11 characters of "ca-app-pub-", 16 digits, the slash and 10
    // digits.
    EXPECT_EQ(ids->Ads.InGameBannerId.size(), 38u);
    EXPECT_TRUE(ids->Ads.GameOverReviveRewardedId.starts_with("ca-app-pub-"));
    EXPECT_FALSE(ids->Ads.TestMode);
    EXPECT_EQ(ids->Ads.TestDevices.size(), 1u);
}

TEST(ServiceIds, AFaultNamesTheFileAndTheMember) {
    const std::string shipped = ShippedText();
    const std::string leaderboard =
        ParseServiceIds(shipped, "f", nullptr)->GameServices.leaderboard_el_mejor_de_los_mejores;
    const std::string banner = ParseServiceIds(shipped, "f", nullptr)->Ads.InGameBannerId;
    // Works on a fresh copy each time, so the cases don't add up. A text that isn't found is
    // reported and then makes replace throw std::out_of_range, as npos is past the end; no case
    // can pass on an unchanged file.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = shipped;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        std::string error;
    };
    // Each case holds one fault. The "Xg" case keeps all 18 characters, so the length check passes
    // and only the shared beginning is wrong. A renamed member is reported under its new name, not
    // as the old one missing. The second banner is well formed, so the fault shows up at the
    // rewarded identifier, whose publisher number no longer matches.
    const Case cases[] = {
        {"{", "ids.json: not valid JSON"},
        {replaced(leaderboard, leaderboard.substr(0, 17)),
         "ids.json: game_services.leaderboard_el_mejor_de_los_mejores: expected 18 letters and digits"},
        {replaced(leaderboard, "Xg" + leaderboard.substr(2)),
         "ids.json: game_services.leaderboard_el_mejor_de_los_mejores: does not share its first 16 characters with the "
         "other identifiers"},
        {replaced("\"achievement_yolo_waves\"", "\"achievement_yolo_wave\""),
         "ids.json: game_services.achievement_yolo_wave: unknown member"},
        {replaced(banner, "ca-app-pub-1234/5678"),
         "ids.json: ads.in_game_banner: expected \"ca-app-pub-\", 16 digits, \"/\" and 10 digits"},
        {replaced(banner, "ca-app-pub-1111111111111111/3920184756"),
         "ids.json: ads.game_over_revive_rewarded: has another publisher number than ads.in_game_banner"},
        {replaced("\"test_mode\": false", "\"test_mode\": 0"), "ids.json: ads.test_mode: expected true or false"},
        {replaced("\"test_mode\": false,", ""), "ids.json: ads.test_mode: missing"},
        {replaced("3f9a2c71e04b8d56a1c7e92f0b3d4e68", "3F9E3B4AD90FA1D2D4522725E9CA8E65"),
         "ids.json: ads.test_devices: expected 32 lowercase hexadecimal characters in each entry"},
    };
    // The whole message is compared, so the file name, the member's path and the wording are all
    // fixed by the cases.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseServiceIds(c.text, "ids.json", &error));
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // The message joins the folder given with the file's own relative path and ends with the
    // system's reason.
    EXPECT_FALSE(LoadServiceIds("/nonexistent", &error));
    EXPECT_EQ(error, "/nonexistent/config/service_ids.json: cannot be read (No such file or directory)");
}

}  // namespace
}  // namespace zo
