#pragma once
/// The local game-services platform put together: its store in the services folder, its catalogue
/// from the assets, its face on the platform layer and its client.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/services/local/local_game_services_client.h"
#include "platform/services/local/sqlite_services_store.h"

namespace zo {

class PlatformLayer;

struct LocalPlatformSettings {
    /// The folder of the platform's state (made when missing).
    std::filesystem::path servicesDir;
    /// The installation's data folder: it names the device to the platform.
    std::filesystem::path dataDir;
    /// The game's assets: services/catalogue.json and the icons under sprites/.
    std::filesystem::path assetsDir;
    /// The platform identifier of each catalogue key (the game's identifiers file).
    std::map<std::string, std::string, std::less<>> idsByKey;
    ServicesFaults faults;
};

/// The catalogue's place in the assets.
inline constexpr std::string_view kServicesCatalogueFile = "services/catalogue.json";

/// Opens the platform. `layer` may be null (nothing is shown, and sign-ins that need the prompt
/// fail with UiSignInRequired). A store that is not a readable database is kept aside and a fresh
/// one started (logged as a warning). Nothing, with `error` set to one line, when the catalogue (or
/// one of its icons) cannot be read, or when the store cannot be opened; then `storeFault` (when
/// given) says why the store did not open, and stays None for a catalogue fault.
std::unique_ptr<LocalGameServicesClient> OpenLocalGameServices(PlatformQueue& queue, PlatformLayer* layer,
                                                               const LocalPlatformSettings& settings,
                                                               std::string* error,
                                                               ServicesStoreFault* storeFault = nullptr);

/// The face of a game-services platform on `layer`: the prompt, the toast and the views, with the
/// catalogue's icons from the assets' sprites. Nothing, with `error` set, when an icon is missing.
std::unique_ptr<LocalServicesPresenter> OpenServicesUi(PlatformLayer& layer, const ServicesCatalogue& catalogue,
                                                       const std::filesystem::path& assetsDir, std::string* error);

/// The device's name on the platform: the data folder's absolute path, so that two data folders
/// are two devices.
std::string DeviceIdOf(const std::filesystem::path& dataDir);
/// The name of the user running the program (a new account's display name), or "Player".
std::string SystemUserName();

}  // namespace zo
