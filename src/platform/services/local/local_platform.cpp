/*
 * Builds the local platform in steps that can each fail: the catalogue first, then the interface
 * when there is a layer, and the store last. A failure returns null and drops what was already
 * built, so a broken catalogue or icon is found before the store is opened. The finished parts are
 * moved into the client, which owns them from then on.
 */
#include "platform/services/local/local_platform.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/render/sprite_library.h"
#include "platform/services/local/local_services_ui.h"
#include "platform/services/local/sqlite_services_store.h"

namespace zo {

// Resolving links and dots gives one folder the same id however its path is written, and
// weakly_canonical accepts a path that does not exist yet. If that fails, the plain absolute path
// serves.
std::string DeviceIdOf(const std::filesystem::path& dataDir) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(dataDir, ec);
    return (ec ? std::filesystem::absolute(dataDir, ec) : absolute).string();
}

std::string SystemUserName() {
    // An empty USER counts as unset, and the password database is asked next.
    if (const char* user = std::getenv("USER"); user && *user) return user;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name && *entry->pw_name) return entry->pw_name;
    return "Player";
}

std::unique_ptr<LocalServicesPresenter> OpenServicesUi(PlatformLayer& layer, const ServicesCatalogue& catalogue,
                                                       const std::filesystem::path& assetsDir, std::string* error) {
    auto sprites = std::make_unique<SpriteLibrary>((assetsDir / "sprites").string());
    // Every icon is checked now: a missing one is a broken catalogue, not a blank badge later.
    for (const AchievementDefinition& a : catalogue.Achievements) {
        std::string why;
        if (!sprites->Find(a.Icon, &why)) {
            if (error) *error = std::string(kServicesCatalogueFile) + ": the icon of " + a.Key + ": " + why;
            return nullptr;
        }
    }
    return std::make_unique<LocalServicesUi>(layer, std::move(sprites));
}

std::unique_ptr<LocalGameServicesClient> OpenLocalGameServices(PlatformQueue& queue, PlatformLayer* layer,
                                                               const LocalPlatformSettings& settings,
                                                               std::string* error, ServicesStoreFault* storeFault) {
    // Reset first, so that a catalogue or icon failure cannot leave a value from an earlier call.
    if (storeFault) *storeFault = ServicesStoreFault::None;
    auto catalogue = ServicesCatalogue::Load(settings.assetsDir / kServicesCatalogueFile, settings.idsByKey, error);
    if (!catalogue) return nullptr;
    std::unique_ptr<LocalServicesPresenter> ui;
    if (layer) {
        ui = OpenServicesUi(*layer, *catalogue, settings.assetsDir, error);
        if (!ui) return nullptr;
    }
    ServicesStoreOpenOptions open;
    open.replaceDamaged = true;
    auto store = SqliteServicesStore::Open(settings.servicesDir, error, open, storeFault);
    if (!store) return nullptr;
    LocalServicesOptions options;
    options.deviceId = DeviceIdOf(settings.dataDir);
    options.defaultDisplayName = SystemUserName();
    options.faults = settings.faults;
    // The catalogue is moved only now because OpenServicesUi reads it above. nowMs and spanStart
    // are left unset, so the client uses the system clock and local midnight.
    return std::make_unique<LocalGameServicesClient>(queue, std::move(store), std::move(*catalogue), std::move(ui),
                                                     std::move(options));
}

}  // namespace zo
