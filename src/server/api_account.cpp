// Devices and their accounts.
#include "platform/services/display_name.h"
#include "server/api_routes.h"
#include "server/core_account.h"

namespace zo::server {

namespace {

// Keeps the three device routes answering in one shape. The session id is a separate argument
// because it comes from the session, not from the stored device state.
json DeviceJson(const DeviceState& state, const std::string& sessionId) {
    return {{"promptDismissed", state.PromptDismissed}, {"signedIn", state.SignedIn}, {"sessionId", sessionId}};
}

}  // namespace

// Stands outside the unnamed namespace because the route that redeems a link code answers with the
// same profile shape.
json ProfileJson(const PlayerProfile& profile) {
    return {{"playerId", profile.PlayerId}, {"displayName", profile.DisplayName}, {"createdMs", profile.CreatedMs}};
}

// Each handler keeps `api` by reference and is stored in the HTTP server, so the Api object must
// outlive the server's use of these routes.
void AddAccountRoutes(Api& api, Routes& routes) {
    routes.Post("/v1/devices", "devices.create", [&api](const httplib::Request& req, httplib::Response& res) {
        // No token exists yet, so the client's address is the only thing to count by. The limit is
        // spent before the transaction opens, so a refused request never reaches CreateDevice.
        api.LimitNewDevice(api.ClientAddress(req));
        const std::int64_t now = api.now();
        std::string sessionId;
        // The device and its first session are made in one transaction and with the same `now`, so
        // their times cannot differ by the delay between two clock reads.
        const std::string token = api.db.Transact(Isolation::ReadCommitted, [&](DbTransaction& tx) {
            return IssueSession(tx, CreateDevice(tx, now), now, &sessionId);
        });
        // The device part is built from an empty DeviceState and is not read back from the
        // database.
        Reply(res, 201, {{"token", token}, {"device", DeviceJson({}, sessionId)}});
    });

    routes.Get("/v1/device", "device.read", [&api](const httplib::Request& req, httplib::Response& res) {
        std::string sessionId;
        // The work can return only one value, so the session id leaves it through the captured
        // variable while the device state is the result.
        const DeviceState state =
            api.Authorized(req, Isolation::ReadCommitted, [&](DbTransaction& tx, const Session& s) {
                sessionId = s.sessionId;
                return ReadDevice(tx, s.deviceId);
            });
        Reply(res, 200, DeviceJson(state, sessionId));
    });

    routes.Put("/v1/device", "device.write", [&api](const httplib::Request& req, httplib::Response& res) {
        const json body = ParseObject(req);
        // Both flags are required: the write replaces the whole state, and a body with only one of
        // them gets 400 before a transaction is opened.
        const DeviceState state{BoolField(body, "promptDismissed"), BoolField(body, "signedIn")};
        std::string sessionId;
        api.Authorized(req, Isolation::ReadCommitted, [&](DbTransaction& tx, const Session& s) {
            sessionId = s.sessionId;
            WriteDevice(tx, s.deviceId, state);
        });
        Reply(res, 200, DeviceJson(state, sessionId));
    });

    routes.Post("/v1/profile", "profile.make", [&api](const httplib::Request& req, httplib::Response& res) {
        const json body = ParseObject(req);
        // An absent or null defaultName becomes "Player", but a value of another type, such as 5,
        // is still answered with 400.
        std::string name = StringField(body, "defaultName", std::string("Player"));
        // The system's user name can be anything: one the rule refuses is replaced, not refused.
        if (!IsDisplayName(name)) name = "Player";
        // Goes by the device id and does not call RequireAccount, so a device without an account
        // is not turned away with 404 here.
        const PlayerProfile profile = api.Authorized(
            req, Isolation::ReadCommitted,
            [&](DbTransaction& tx, const Session& s) { return ProfileOfDevice(tx, s.deviceId, name, api.now()); });
        Reply(res, 200, ProfileJson(profile));
    });

    routes.Get("/v1/profile", "profile.read", [&api](const httplib::Request& req, httplib::Response& res) {
        const PlayerProfile profile =
            api.Authorized(req, Isolation::ReadCommitted, [&](DbTransaction& tx, const Session& s) {
                const std::optional<PlayerProfile> p = ReadProfile(tx, RequireAccount(s));
                // Uses the same code as RequireAccount, so a client handles a missing account and
                // a missing profile alike.
                if (!p) throw ApiError{404, "no_account", "this device has not signed in yet"};
                return *p;
            });
        Reply(res, 200, ProfileJson(profile));
    });

    routes.Put("/v1/profile/name", "profile.rename", [&api](const httplib::Request& req, httplib::Response& res) {
        const json body = ParseObject(req);
        const std::string name = StringField(body, "displayName");
        // Unlike POST /v1/profile, which puts "Player" in place of a refused name, a rename
        // reports the refusal and leaves the stored name alone.
        if (!IsDisplayName(name))
            throw ApiError{400, "bad_name",
                           "a name is 1 to 64 bytes of UTF-8 without control characters, and not only spaces"};
        const PlayerProfile profile =
            api.Authorized(req, Isolation::ReadCommitted, [&](DbTransaction& tx, const Session& s) {
                const std::int64_t account = RequireAccount(s);
                // Renaming and reading back share one transaction, so the answer is the full
                // profile as it stands after this rename.
                Rename(tx, account, name);
                return *ReadProfile(tx, account);
            });
        Reply(res, 200, ProfileJson(profile));
    });
}

}  // namespace zo::server
