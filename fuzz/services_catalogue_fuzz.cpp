// The services catalogue (assets/services/catalogue.json, which a mod may replace): any text is
// either refused with one line naming the file, or read into entries that carry the identifier of
// their key and a step count of 0 or more.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "fuzz_quiet.h"
#include "platform/services/local/services_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    fuzz::SilenceLog();
    static const std::map<std::string, std::string, std::less<>> kIds = {
        {"achievement_a", "CgkIAAAAAAAAAAEQAQ"},
        {"achievement_b", "CgkIAAAAAAAAAAEQAg"},
        {"leaderboard_c", "CgkIAAAAAAAAAAEQAw"},
    };
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<ServicesCatalogue> catalogue = ServicesCatalogue::Parse(text, "catalogue.json", kIds, &error);
    if (!catalogue) {
        if (!error.starts_with("catalogue.json: ") || error.find('\n') != std::string::npos)
            fuzz::Fail("a refusal is not one line naming the file");
        return 0;
    }
    for (const AchievementDefinition& a : catalogue->Achievements) {
        const auto id = kIds.find(a.Key);
        if (id == kIds.end() || id->second != a.Id) fuzz::Fail("an achievement does not carry its key's identifier");
        if (a.TotalSteps < 0) fuzz::Fail("an achievement has a negative step count");
        if (catalogue->FindAchievement(a.Id) == nullptr) fuzz::Fail("an achievement cannot be found by its id");
    }
    for (const LeaderboardDefinition& l : catalogue->Leaderboards) {
        const auto id = kIds.find(l.Key);
        if (id == kIds.end() || id->second != l.Id) fuzz::Fail("a leaderboard does not carry its key's identifier");
    }
    return 0;
}
