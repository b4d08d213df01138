/*
 * Turns the platform choices in PlatformOptions into client objects that the caller owns. The
 * services client is always an object, offline play included, while no ad network is a null
 * pointer that callers must test for.
 */
#include "app/platform_clients.h"

#include <stdexcept>

#include "platform/ads/local_ad_network.h"
#include "platform/services/local/local_platform.h"
#include "platform/services/offline_game_services_client.h"

namespace zo {

std::filesystem::path ServicesDirOf(const PlatformOptions& options, const std::filesystem::path& dataDir) {
    // A folder given by option is used as it stands, not placed under the data folder.
    return options.servicesDir.empty() ? dataDir / "services" : options.servicesDir;
}

std::unique_ptr<GameServicesClient> MakeGameServicesClient(const PlatformOptions& options,
                                                           const PlatformContext& context) {
    switch (options.gameServices) {
        case GameServicesPlatform::Offline:
            return std::make_unique<OfflineGameServicesClient>(context.queue);
        case GameServicesPlatform::Local: {
            LocalPlatformSettings settings;
            settings.servicesDir = ServicesDirOf(options, context.dataDir);
            settings.dataDir = context.dataDir;
            settings.assetsDir = context.assetsDir;
            // Each entry pairs a name with a pointer to a member of GPGSIds, so the loop reads
            // this game's identifier for every name without listing the fields here.
            for (const auto& [name, member] : GPGSIds::Members())
                settings.idsByKey.emplace(std::string(name), context.gameServiceIds.*member);
            settings.faults = options.servicesFaults;
            std::string error;
            auto client = OpenLocalGameServices(context.queue, &context.layer, settings, &error);
            // The opener reports failure by null and a message; callers get an exception instead.
            if (!client) throw std::runtime_error(error);
            return client;
        }
    }
    // Reached only by a value outside the enum's names, which then plays signed out.
    return std::make_unique<OfflineGameServicesClient>(context.queue);
}

std::unique_ptr<AdNetworkClient> MakeAdNetworkClient(const PlatformOptions& options, const PlatformContext& context) {
    switch (options.ads) {
        case AdNetworkPlatform::None:
            return nullptr;
        case AdNetworkPlatform::Local:
            return std::make_unique<LocalAdNetwork>(context.world, context.layer, context.queue, options.adFaults);
    }
    return nullptr;
}

}  // namespace zo
