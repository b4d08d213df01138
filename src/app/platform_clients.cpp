#include "app/platform_clients.h"

#include "platform/services/offline_game_services_client.h"

namespace zo {

std::unique_ptr<GameServicesClient> MakeGameServicesClient(const PlatformOptions& options,
                                                           const PlatformContext& context) {
    switch (options.gameServices) {
        case GameServicesPlatform::Offline:
            return std::make_unique<OfflineGameServicesClient>(context.queue);
    }
    return std::make_unique<OfflineGameServicesClient>(context.queue);
}

}  // namespace zo
