#pragma once
/// The identifiers the game has on the outside services: the game-services platform's 17 and the
/// ad network's units. They belong to the game's accounts there, so they are read from a settings
/// file of the assets rather than written into the code.
///
/// The file (assets/config/service_ids.json):
///     {"game_services": {"achievement_un_buen_inicio": "CgkI...", ... 17 members, named after
///                        the GPGSIds members},
///      "ads": {"in_game_banner": "ca-app-pub-<16 digits>/<10 digits>",
///              "game_over_revive_rewarded": "ca-app-pub-<16 digits>/<10 digits>",
///              "test_mode": false,
///              "test_devices": ["<32 lowercase hexadecimal characters>", ...]}}
/// Every member is required and checked for its form; unknown members are faults.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/gpgs_ids.h"

namespace zo {

/// The ad network's units of the game. Both units share the publisher number of the game's account.
struct AdUnitIds {
    std::string InGameBannerId;
    std::string GameOverReviveRewardedId;
    /// When set, the ad components use the network's public test units instead.
    bool TestMode = false;
    /// Devices that receive test ads.
    std::vector<std::string> TestDevices;
    bool operator==(const AdUnitIds&) const = default;
};

struct ServiceIds {
    GPGSIds GameServices;
    AdUnitIds Ads;
    bool operator==(const ServiceIds&) const = default;
};

/// Where the file lies under the assets folder.
inline constexpr std::string_view kServiceIdsFile = "config/service_ids.json";

/// Reads the text of a service-ids file; `fileName` names it in messages. On a fault returns
/// nothing and sets `error` to one line naming the file and the member.
std::optional<ServiceIds> ParseServiceIds(std::string_view text, std::string_view fileName, std::string* error);
/// Reads `<assetsDir>/config/service_ids.json`.
std::optional<ServiceIds> LoadServiceIds(const std::filesystem::path& assetsDir, std::string* error);

}  // namespace zo
