#pragma once
/// The ad units the game uses and the test switch, fixed when the program starts: the game's own
/// units come from the configuration (assets/config/service_ids.json); in test mode both are
/// replaced by the ad network's public test units, which never pay and are safe to tap.
#include <string>
#include <string_view>
#include <vector>

namespace zo {

struct AdUnitIds;

class AdmobSettings {
public:
    AdmobSettings() = delete;

    /// When true, both units are the network's public test units.
    inline static bool TestMode = false;
    /// Devices that receive test ads (32 lowercase hexadecimal characters each). No request of the
    /// game passes them.
    inline static std::vector<std::string> TestDevices;

    /// The unit the banner uses.
    static const std::string& InGameBannerId() { return TestMode ? _testBannerId : _inGameBannerId; }
    /// The unit the rewarded video uses.
    static const std::string& GameOverReviveRewardedId() {
        return TestMode ? _testVideoRewardedId : _gameOverReviveRewardedId;
    }

    /// Takes the game's units, test devices and test switch from the configuration; `testMode`
    /// (the command line's --ads-test-mode) turns test mode on whatever the file says. Called once
    /// by the program before the first scene.
    static void Configure(const AdUnitIds& ids, bool testMode);

private:
    inline static const std::string _testBannerId = "ca-app-pub-3940256099942544/6300978111";
    inline static const std::string _testVideoRewardedId = "ca-app-pub-3940256099942544/5224354917";
    inline static std::string _inGameBannerId;
    inline static std::string _gameOverReviveRewardedId;
};

}  // namespace zo
