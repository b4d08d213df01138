/*
 * Stores the configured units in static state, where test mode is on if either source asks.
 */
#include "ads/admob_settings.h"

#include "services/service_ids.h"

namespace zo {

void AdmobSettings::Configure(const AdUnitIds& ids, bool testMode) {
    _inGameBannerId = ids.InGameBannerId;
    _gameOverReviveRewardedId = ids.GameOverReviveRewardedId;
    TestDevices = ids.TestDevices;
    TestMode = ids.TestMode || testMode;
}

}  // namespace zo
