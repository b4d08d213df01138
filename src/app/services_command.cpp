/*
 * Serves the two `services` subcommands on the local services store. The folder comes from the
 * services argument, else from the data folder, else from the default data folder, and the store
 * in it is opened but not created. `rename` then checks the account and the name before its one
 * write, while `show` loads the service ids and the catalogue from the assets and prints them
 * joined with the store's state. Each step that fails prints one line on `err` and returns at
 * once.
 */
#include "app/services_command.h"

#include <ostream>
#include <string_view>

#include "app/platform_clients.h"
#include "platform/services/display_name.h"
#include "platform/services/local/local_platform.h"
#include "platform/services/local/services_report.h"
#include "platform/storage/data_directory.h"
#include "services/service_ids.h"

namespace zo {

bool IsServicesCommand(const std::vector<std::string>& words) { return !words.empty() && words[0] == "services"; }

int RunServicesCommand(const std::vector<std::string>& words, const std::filesystem::path& dataDir,
                       const std::filesystem::path& servicesDir, const std::filesystem::path& assetsDir,
                       std::ostream& out, std::ostream& err) {
    // The word count is part of the match, so "services rename" without a name ends in the usage
    // line rather than reading past the words.
    const bool show = words.size() == 2 && words[1] == "show";
    const bool rename = words.size() == 3 && words[1] == "rename";
    if (!show && !rename) {
        err << "zeltaorvo: usage: zeltaorvo [--services-dir DIR] services show | services rename NAME\n";
        return 2;
    }
    std::string error;
    std::filesystem::path folder = servicesDir;
    if (folder.empty()) {
        std::filesystem::path data = dataDir;
        if (data.empty()) {
            auto found = DefaultDataDirectory(&error);
            if (!found) {
                err << "zeltaorvo: " << error << '\n';
                return 1;
            }
            data = *found;
        }
        // Default options: the services folder is empty on this path, so its place follows from
        // the data folder alone.
        PlatformOptions options;
        folder = ServicesDirOf(options, data);
    }
    // `show` only reads: it works on a read-only folder and beside a running game, and changes
    // nothing in the store it shows. `rename` writes to a store that exists.
    ServicesStoreOpenOptions open;
    // Without this a mistyped folder would gain a new, empty store instead of an error.
    open.create = false;
    open.readOnly = show;
    auto store = SqliteServicesStore::Open(folder, &error, open);
    if (!store) {
        err << "zeltaorvo: " << error << '\n';
        return 1;
    }
    if (rename) {
        // Only looks for an account. The name is set on its PlayerId, so there is nothing to
        // rename before a first sign-in.
        const std::optional<PlayerProfile> profile = store->ExistingProfile();
        if (!profile) {
            err << "zeltaorvo: the services folder " << folder.string() << " has no account yet (sign in once)\n";
            return 1;
        }
        // Checked before the write; a refused name counts as a wrong command, status 2, and a
        // failed write as status 1.
        if (!IsDisplayName(words[2])) {
            err << "zeltaorvo: a display name is 1 to 64 bytes of UTF-8 text, without control characters and not "
                   "only spaces\n";
            return 2;
        }
        if (!store->SetDisplayName(profile->PlayerId, words[2])) {
            err << "zeltaorvo: " << store->LastError() << '\n';
            return 1;
        }
        out << words[2] << '\n';
        return 0;
    }
    const auto ids = LoadServiceIds(assetsDir, &error);
    if (!ids) {
        err << "zeltaorvo: " << error << '\n';
        return 1;
    }
    // Joins each id's name with its value in the loaded ids, read through a pointer to member, so
    // that the catalogue can look ids up by name.
    std::map<std::string, std::string, std::less<>> idsByKey;
    for (const auto& [name, member] : GPGSIds::Members())
        idsByKey.emplace(std::string(name), ids->GameServices.*member);
    const auto catalogue = ServicesCatalogue::Load(assetsDir / kServicesCatalogueFile, idsByKey, &error);
    if (!catalogue) {
        err << "zeltaorvo: " << error << '\n';
        return 1;
    }
    out << ServicesStateJson(*store, *catalogue);
    return 0;
}

}  // namespace zo
