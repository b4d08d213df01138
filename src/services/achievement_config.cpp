/*
 * Gives each achievement type its name as text.
 */
#include "services/achievement_config.h"

namespace zo {

std::string_view EnumName(AchievementType type) {
    switch (type) {
        case AchievementType::Coins:
            return "Coins";
        case AchievementType::Waves:
            return "Waves";
        case AchievementType::Score:
            return "Score";
        case AchievementType::Enemies:
            return "Enemies";
    }
    // Reached only by a value outside the enumerators, which then reads as the default type.
    return "Coins";
}

}  // namespace zo
