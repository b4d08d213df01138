#pragma once
/// The outside platforms the game talks to, chosen by option: the one place that knows which
/// clients exist. A new platform (the ad network) adds its choice to PlatformOptions and its maker
/// below; GameRuntime builds what PlatformOptions names.
#include <cstdint>
#include <filesystem>
#include <memory>

namespace zo {

class GameServicesClient;
class PlatformLayer;
class PlatformQueue;

/// Which game-services platform the game signs in to.
enum class GameServicesPlatform : std::uint8_t {
    /// None: every request fails as signed out, and the game plays offline.
    Offline,
};

/// One choice per outside platform, with what its client needs.
struct PlatformOptions {
    GameServicesPlatform gameServices = GameServicesPlatform::Offline;
};

/// What a client may be given besides its options.
struct PlatformContext {
    /// The world's platform queue: where every result is posted (see platform_queue.h).
    PlatformQueue& queue;
    /// Where a platform shows its own views over the game (platform/widgets/platform_layer.h).
    PlatformLayer& layer;
    /// The data folder of the run (where a platform's own state may live).
    const std::filesystem::path& dataDir;
};

/// The game-services client `options` chooses.
std::unique_ptr<GameServicesClient> MakeGameServicesClient(const PlatformOptions& options,
                                                           const PlatformContext& context);

}  // namespace zo
