#pragma once
/// The achievement table: which achievement unlocks at which lifetime total.
#include <vector>

#include "services/achievement_config.h"
#include "services/gpgs_ids.h"

namespace zo {

/// The 16 achievements in table order, made once from the configured identifiers and never changed.
class GameIds {
public:
    explicit GameIds(const GPGSIds& ids);

    /// Seven enemy achievements (1 to 1,000,000 kills), three coin achievements (100 to 1,000,000
    /// coins collected) and six wave achievements (10 to 1000 waves), in that order. No row has the
    /// type Score.
    const std::vector<AchievementConfig>& Achievements() const { return _achievements; }

private:
    std::vector<AchievementConfig> _achievements;
};

}  // namespace zo
