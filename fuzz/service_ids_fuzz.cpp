// The service-ids file: any text is either refused with a message naming the file, or read into
// identifiers of the right form that, written back as a file, read back equal.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz_quiet.h"
#include "services/service_ids.h"

namespace {

// Builds the file as a JSON value rather than by joining strings, so quotes and backslashes inside
// an identifier are escaped by the library.
std::string Written(const zo::ServiceIds& ids) {
    nlohmann::json services = nlohmann::json::object();
    // Members pairs each name with a pointer to member, so an entry added to that table is written
    // here with no further change.
    for (const auto& [name, member] : zo::GPGSIds::Members()) services[std::string(name)] = ids.GameServices.*member;
    const nlohmann::json ads = {{"in_game_banner", ids.Ads.InGameBannerId},
                                {"game_over_revive_rewarded", ids.Ads.GameOverReviveRewardedId},
                                {"test_mode", ids.Ads.TestMode},
                                {"test_devices", ids.Ads.TestDevices}};
    // A braced list whose items are all pairs starting with a string becomes a JSON object, not an
    // array; ads above relies on the same rule.
    return nlohmann::json{{"game_services", services}, {"ads", ads}}.dump(2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    fuzz::SilenceLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<ServiceIds> ids = ParseServiceIds(text, "service_ids.json", &error);
    if (!ids) {
        if (!error.starts_with("service_ids.json: ")) fuzz::Fail("a refused file's message does not name the file");
        return 0;
    }
    // Checked before the round trip, which would not notice a wrong form that both reads accept
    // alike.
    if (!ids->GameServices.Valid()) fuzz::Fail("game-services identifiers of the wrong form were accepted");
    const std::optional<ServiceIds> back = ParseServiceIds(Written(*ids), "written.json", &error);
    if (!back) {
        std::fprintf(stderr, "%s\n", error.c_str());
        fuzz::Fail("written service ids do not read back");
    }
    if (!(*back == *ids)) fuzz::Fail("written service ids read back as others");
    return 0;
}
