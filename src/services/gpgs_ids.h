#pragma once
/// The game's identifiers on the game-services platform: 16 achievements and one leaderboard.
/// They belong to the game's account on the platform, so they are configuration (see service_ids.h)
/// rather than code.
#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace zo {

/// Each identifier is 18 letters and digits; all 17 share their first 16 characters.
struct GPGSIds {
    // NOLINTBEGIN(readability-identifier-naming): the names the identifiers are configured under.
    std::string achievement_un_buen_inicio;
    std::string achievement_noob_killer;
    std::string achievement_common_killer;
    std::string achievement_assasin;
    std::string achievement_super_assasin;
    std::string achievement_super_mega_assasin;
    std::string achievement_the_most_epir_super_mega_hyper_assasin;
    std::string achievement_pequea_fortuna;
    std::string achievement_empresario;
    std::string achievement_millonario;
    std::string achievement_10_waves;
    std::string achievement_20_waves;
    std::string achievement_30_waves;
    std::string achievement_50_waves;
    std::string achievement_waves_eater;
    std::string achievement_yolo_waves;
    std::string leaderboard_el_mejor_de_los_mejores;
    // NOLINTEND(readability-identifier-naming)

    using Member = std::string GPGSIds::*;
    /// Every identifier with the name it is configured under (the member's name), in the order of
    /// the members.
    static const std::array<std::pair<std::string_view, Member>, 17>& Members();

    /// Whether every identifier has the platform's form (see above); `why` names the first fault.
    bool Valid(std::string* why = nullptr) const;
    bool operator==(const GPGSIds&) const = default;
};

}  // namespace zo
