#pragma once
/// The outside platforms the game talks to, chosen by option: the one place that knows which
/// clients exist. A new platform (the ad network) adds its choice to PlatformOptions and its maker
/// below; GameRuntime builds what PlatformOptions names.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ads/ad_faults.h"
#include "platform/services/local/services_faults.h"
#include "services/gpgs_ids.h"

namespace zo {

class AdNetworkClient;
class GameServicesClient;
class World;
class PlatformLayer;
class PlatformQueue;

/// Which game-services platform the game signs in to.
enum class GameServicesPlatform : std::uint8_t {
    /// None: every request fails as signed out, and the game plays offline.
    Offline,
    /// The local platform (platform/services/local/): an account, achievements, the leaderboard
    /// and saved games in a SQLite file of the services folder.
    Local,
    /// A services server (zeltaorvo-server) at `servicesUrl`, shared by many players.
    Remote,
};

/// Which ad network serves the banners and the rewarded videos.
enum class AdNetworkPlatform : std::uint8_t {
    /// None: the ad components do nothing, and a game over cannot be revived.
    None,
    /// The local ad network with the game's house ads (platform/ads/local_ad_network.h).
    Local,
};

/// One choice per outside platform, with what its client needs.
struct PlatformOptions {
    GameServicesPlatform gameServices = GameServicesPlatform::Local;
    /// The local platform's folder; empty: "services" in the data folder. Two data folders with
    /// one services folder are two devices of one account.
    std::filesystem::path servicesDir;
    /// Failures and latencies the local platform answers with (--services-faults).
    ServicesFaults servicesFaults;
    /// The server's address (GameServicesPlatform::Remote), checked by ServicesUrl::Parse.
    std::string servicesUrl;
    /// A PEM file of the CA of the server's certificate; empty: the system's certificate store.
    std::string servicesCa;
    std::chrono::milliseconds servicesConnectTimeout{3000};
    std::chrono::milliseconds servicesRequestTimeout{10000};
    AdNetworkPlatform ads = AdNetworkPlatform::Local;
    /// Faults the local ad network injects (--ads-faults).
    AdFaults adFaults;
    /// The ads use the network's public test units instead of the game's own (--ads-test-mode).
    bool adsTestMode = false;
};

/// What a client may be given besides its options.
struct PlatformContext {
    /// The world the platform shows itself in (its screen, its assets).
    World& world;
    /// The world's platform queue: where every result is posted (see platform_queue.h).
    PlatformQueue& queue;
    /// Where a platform shows its own views over the game (platform/widgets/platform_layer.h).
    PlatformLayer& layer;
    /// The data folder of the run (where a platform's own state may live).
    const std::filesystem::path& dataDir;
    /// The game's assets (a platform's catalogue and art).
    const std::filesystem::path& assetsDir;
    /// The game's identifiers on the game-services platform.
    const GPGSIds& gameServiceIds;
    /// Shows the player a notice (a title over a line of why) over whatever screen shows: for a
    /// platform that cannot start and leaves the game without it. May be empty.
    std::function<void(std::string_view title, std::string_view detail)> notice = {};
};

/// The ad-network client `options` chooses, or nullptr for none.
std::unique_ptr<AdNetworkClient> MakeAdNetworkClient(const PlatformOptions& options, const PlatformContext& context);

/// No outside platform: the game plays signed out and without ads (tests and benchmarks of the
/// offline game).
inline PlatformOptions OfflinePlatforms() {
    PlatformOptions options;
    options.gameServices = GameServicesPlatform::Offline;
    options.ads = AdNetworkPlatform::None;
    return options;
}

/// The services folder `options` names for a run with `dataDir`.
std::filesystem::path ServicesDirOf(const PlatformOptions& options, const std::filesystem::path& dataDir);

/// The game-services client `options` chooses. Throws std::runtime_error with one line when the
/// chosen platform cannot start (a services folder that cannot be reached, a broken catalogue). A
/// local store that cannot be written, or that another program made, gives the offline client
/// instead, with a warning in the log and the context's notice on screen.
std::unique_ptr<GameServicesClient> MakeGameServicesClient(const PlatformOptions& options,
                                                           const PlatformContext& context);

}  // namespace zo
