#pragma once
/// The services server's platform put together: the HTTP transport, the catalogue from the assets,
/// the local platform's face on the platform layer, and the client.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/services/remote/http_services_transport.h"
#include "platform/services/remote/remote_game_services_client.h"

namespace zo {

class PlatformLayer;

struct RemotePlatformSettings {
    HttpServicesSettings http;
    /// The installation's data folder: the device's session file lives there.
    std::filesystem::path dataDir;
    /// The game's assets: services/catalogue.json and the icons under sprites/.
    std::filesystem::path assetsDir;
    /// The platform identifier of each catalogue key (the game's identifiers file).
    std::map<std::string, std::string, std::less<>> idsByKey;
};

/// Opens the platform. `layer` may be null (nothing is shown, and sign-ins that need the prompt
/// fail with UiSignInRequired). Nothing, with `error` set to one line, when the catalogue (or one
/// of its icons) cannot be read. The server is not asked anything until the game signs in.
std::unique_ptr<RemoteGameServicesClient> OpenRemoteGameServices(PlatformQueue& queue, PlatformLayer* layer,
                                                                 const RemotePlatformSettings& settings,
                                                                 std::string* error);

}  // namespace zo
