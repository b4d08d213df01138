/*
 * Turns the choices in PlatformOptions into the client objects the game works with, handing each
 * what it needs of the PlatformContext. For game services the result is a client or an exception,
 * so a caller has no null to handle; for ads, null means that there is no network. The two makers
 * do not depend on each other. The creative filter of the local ads reads the player's ships
 * through GameManager when it is called, not when it is installed.
 */
#include "app/platform_clients.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ads/local_ad_network.h"
#include "platform/core/log.h"
#include "platform/services/local/local_platform.h"
#include "platform/services/offline_game_services_client.h"
#include "platform/services/remote/remote_platform.h"
#include "progress/game_progress.h"
#include "services/game_manager.h"

namespace zo {

// Nothing is created or checked here. A data folder "d" gives "d/services"; a servicesDir that is
// set comes back as it stands, not joined to the data folder.
std::filesystem::path ServicesDirOf(const PlatformOptions& options, const std::filesystem::path& dataDir) {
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
            // Each entry pairs an identifier's name with a pointer to its member of GPGSIds, so an
            // identifier added to Members() reaches the platform without a change here.
            for (const auto& [name, member] : GPGSIds::Members())
                settings.idsByKey.emplace(std::string(name), context.gameServiceIds.*member);
            settings.faults = options.servicesFaults;
            std::string error;
            // Starts as None, so a failure that reports no particular fault is fatal below, like a
            // folder fault.
            ServicesStoreFault fault = ServicesStoreFault::None;
            auto client = OpenLocalGameServices(context.queue, &context.layer, settings, &error, &fault);
            if (client) return client;
            // A store that cannot be written or is another program's leaves the game playable, signed
            // out; a folder that cannot be reached (the path is wrong) or a broken catalogue stops it.
            if (fault == ServicesStoreFault::None || fault == ServicesStoreFault::Folder)
                throw std::runtime_error(error);
            Log::Warning("Game services are off, the game plays signed out: {0}", error);
            // Calling an empty std::function would throw, and the fallback must not depend on a
            // notice being there.
            if (context.notice)
                context.notice("Playing signed out", fault == ServicesStoreFault::UnknownSchema
                                                         ? "The game-services store is not one this game knows"
                                                         : "The game-services store cannot be written");
            return std::make_unique<OfflineGameServicesClient>(context.queue);
        }
        case GameServicesPlatform::Remote: {
            RemotePlatformSettings settings;
            std::string error;
            const std::optional<ServicesUrl> url = ServicesUrl::Parse(options.servicesUrl, &error);
            // Nothing stands in for a server that cannot be used: a bad address here, or a failed
            // open below, throws instead of giving the offline client.
            if (!url) throw std::runtime_error("--services-url: " + error);
            settings.http.url = *url;
            settings.http.caFile = options.servicesCa;
            settings.http.connectTimeout = options.servicesConnectTimeout;
            settings.http.requestTimeout = options.servicesRequestTimeout;
            settings.dataDir = context.dataDir;
            settings.assetsDir = context.assetsDir;
            for (const auto& [name, member] : GPGSIds::Members())
                settings.idsByKey.emplace(std::string(name), context.gameServiceIds.*member);
            auto client = OpenRemoteGameServices(context.queue, &context.layer, settings, &error);
            if (!client) throw std::runtime_error(error);
            return client;
        }
    }
    // Reached only with a value outside the enumerators, as each case above returns or throws.
    return std::make_unique<OfflineGameServicesClient>(context.queue);
}

std::unique_ptr<AdNetworkClient> MakeAdNetworkClient(const PlatformOptions& options, const PlatformContext& context) {
    switch (options.ads) {
        case AdNetworkPlatform::None:
            return nullptr;
        case AdNetworkPlatform::Local: {
            auto network =
                std::make_unique<LocalAdNetwork>(context.world, context.layer, context.queue, options.adFaults);
            // The house ads promote the game's ships, each creative named after its ship: a ship the
            // player owns is not promoted to them again.
            network->SetCreativeFilter([](std::string_view creative) {
                // The filter captures nothing and asks afresh at each call, so a ship gained
                // during the run counts from then on. Without a GameManager there is no list of
                // owned ships, and every creative passes.
                if (!GameManager::Exists()) return true;
                const auto& owned = GameManager::Instance().GameProgress().Ships();
                return std::none_of(owned.begin(), owned.end(),
                                    [&](const ShipStatsRef& ship) { return ship && ship->Id() == creative; });
            });
            return network;
        }
    }
    return nullptr;
}

}  // namespace zo
