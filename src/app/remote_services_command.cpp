/*
 * Runs one `services` command for this device against a services server and turns the outcome into
 * text and an exit code. The words are checked first, then the session file, and only then is the
 * server asked. `join` branches off before the account is looked up, as it can start without a
 * session; the other three need a session and an account that exists. Each command returns from
 * its own branch, and `show` is what remains at the end.
 */
#include "app/remote_services_command.h"

#include <ostream>

#include "platform/services/display_name.h"
#include "platform/services/local/local_platform.h"
#include "platform/services/local/services_report.h"
#include "platform/services/remote/remote_services_store.h"
#include "platform/storage/data_directory.h"
#include "services/service_ids.h"

namespace zo {

int RunRemoteServicesCommand(const std::vector<std::string>& words, const std::filesystem::path& dataDir,
                             const RemoteCommandSettings& settings, const std::filesystem::path& assetsDir,
                             std::ostream& out, std::ostream& err) {
    // The counts are exact, so `services join` without a code and `services show` with an extra
    // word both end in the usage line. words[0] is not looked at here.
    const bool show = words.size() == 2 && words[1] == "show";
    const bool linkCode = words.size() == 2 && words[1] == "link-code";
    const bool join = words.size() == 3 && words[1] == "join";
    const bool rename = words.size() == 3 && words[1] == "rename";
    if (!show && !linkCode && !join && !rename) {
        err << "zeltaorvo: usage: zeltaorvo --services-url URL services show | services link-code | services join "
               "CODE | services rename NAME\n";
        return 2;
    }
    // Checked before the folder or the server is touched, so a bad name costs no request and
    // counts as a usage error (2), not as a failure (1).
    if (rename && !IsDisplayName(words[2])) {
        err << "zeltaorvo: a display name is 1 to 64 bytes of UTF-8 text, without control characters and not only "
               "spaces\n";
        return 2;
    }
    std::string error;
    std::filesystem::path data = dataDir;
    if (data.empty()) {
        auto found = DefaultDataDirectory(&error);
        if (!found) {
            err << "zeltaorvo: " << error << '\n';
            return 1;
        }
        data = *found;
    }
    HttpServicesSettings http;
    http.url = settings.url;
    http.caFile = settings.caFile;
    http.connectTimeout = std::chrono::milliseconds(settings.connectTimeoutMs);
    http.requestTimeout = std::chrono::milliseconds(settings.requestTimeoutMs);
    // The check below and the store both work with this one path, so the data folder decides which
    // device the command speaks for.
    const SessionTokenFile session(data / SessionTokenFile::kFileName);
    if (join) {
        // The session file is made here: the data folder must be there to keep it.
        std::error_code ec;
        std::filesystem::create_directories(data, ec);
        if (ec) {
            err << "zeltaorvo: the data folder " << data.string() << " cannot be made: " << ec.message() << '\n';
            return 1;
        }
    } else if (!session.Read(&error)) {
        // Read can fail without an error text; that is taken as a device that has not signed in,
        // while an error text is shown as it is.
        err << "zeltaorvo: "
            << (error.empty() ? "this device (" + data.string() + ") has no session on the server yet (sign in once)"
                              : error)
            << '\n';
        return 1;
    }
    RemoteServicesStore store(http, session);
    if (join) {
        const std::optional<PlayerProfile> profile = store.Join(words[2]);
        // A 404 gets a sentence about the code itself; for other failures the store's own error
        // says more.
        if (!profile) {
            err << "zeltaorvo: "
                << (store.LastStatus() == 404 ? "the code is not right, was used already, or has expired"
                                              : store.LastError())
                << '\n';
            return 1;
        }
        out << "joined the account of " << profile->DisplayName << '\n';
        return 0;
    }
    bool failed = false;
    // Asked for once, before the branches: a link code needs the account to exist, `rename` needs
    // its PlayerId and `show` reports it.
    const std::optional<PlayerProfile> profile = store.ExistingProfile(&failed);
    if (!profile) {
        err << "zeltaorvo: " << store.LastError() << '\n';
        return 1;
    }
    if (linkCode) {
        const std::optional<LinkCode> code = store.MakeLinkCode();
        if (!code) {
            err << "zeltaorvo: " << store.LastError() << '\n';
            return 1;
        }
        out << code->Code << '\n';
        return 0;
    }
    if (rename) {
        if (!store.SetDisplayName(profile->PlayerId, words[2])) {
            err << "zeltaorvo: " << store.LastError() << '\n';
            return 1;
        }
        out << words[2] << '\n';
        return 0;
    }
    // Only `show` gets here. The identifiers and the catalogue come from the local assets, not
    // from the server, so broken assets fail this command and leave the other three working.
    const auto ids = LoadServiceIds(assetsDir, &error);
    if (!ids) {
        err << "zeltaorvo: " << error << '\n';
        return 1;
    }
    std::map<std::string, std::string, std::less<>> idsByKey;
    for (const auto& [name, member] : GPGSIds::Members())
        idsByKey.emplace(std::string(name), ids->GameServices.*member);
    const auto catalogue = ServicesCatalogue::Load(assetsDir / kServicesCatalogueFile, idsByKey, &error);
    if (!catalogue) {
        err << "zeltaorvo: " << error << '\n';
        return 1;
    }
    // The report is text whether or not its requests succeeded, so the store's failure count is
    // compared with its value before the call. A count that goes from 0 to 1 means one part is
    // missing, and nothing is printed to `out`.
    const std::int32_t failuresBefore = store.Failures();
    const std::string json = ServicesStateJson(store, profile, *catalogue, /*ownRowsOnly=*/true);
    // Every request of the report answered, or the report would show a part as empty.
    if (store.Failures() != failuresBefore) {
        err << "zeltaorvo: " << store.LastError() << '\n';
        return 1;
    }
    out << json;
    return 0;
}

}  // namespace zo
