// Link codes and revoking sessions.
#include "server/api_routes.h"
#include "server/core_account.h"

namespace zo::server {

void AddAuthenticateRoutes(Api& api, Routes& routes) {
    routes.Post("/v1/link-codes", "link_codes.create", [&api](const httplib::Request& req, httplib::Response& res) {
        // RequireAccount runs inside the work, so a device that has no account gets 404 and
        // NewLinkCode is not called.
        const LinkCode code = api.Authorized(req, Isolation::ReadCommitted, [&](DbTransaction& tx, const Session& s) {
            return NewLinkCode(tx, RequireAccount(s), api.now());
        });
        Reply(res, 201, {{"code", code.code}, {"expiresMs", code.expiresMs}});
    });

    routes.Post(
        "/v1/link-codes/redeem", "link_codes.redeem", [&api](const httplib::Request& req, httplib::Response& res) {
            const json body = ParseObject(req);
            const std::string code = StringField(body, "code");
            // The address is handed to RedeemLinkCode along with the device id.
            const std::string address = api.ClientAddress(req);
            std::int64_t account = 0;
            // The outcome is returned from the transaction and turned into an error only
            // afterwards, so a refused code does not leave the transaction as an exception.
            // `account` is filled through the pointer and is read only once both refusals are
            // ruled out.
            const Redeem outcome =
                api.Authorized(req, Isolation::ReadCommitted, [&](DbTransaction& tx, const Session& s) {
                    return RedeemLinkCode(tx, s.deviceId, address, code, api.now(), &account);
                });
            // The 600 is sent as Retry-After and means ten minutes.
            if (outcome == Redeem::TooManyAttempts)
                throw ApiError{429, "rate_limited", "too many wrong codes; try again in a few minutes", 600};
            // One answer covers a wrong, a used and an expired code, so the caller does not learn
            // which it was.
            if (outcome == Redeem::BadCode) throw ApiError{404, "bad_code", "the code is wrong, used or expired"};
            // The first transaction has ended, so the profile is read in a second one. It uses
            // db.Transact directly: going through Authorized again would spend a second request of
            // the caller's limit.
            const PlayerProfile profile =
                api.db.Transact(Isolation::ReadCommitted, [&](DbTransaction& tx) { return *ReadProfile(tx, account); });
            Reply(res, 200, ProfileJson(profile));
        });

    routes.Post("/v1/sessions/revoke-all", "sessions.revoke_all",
                [&api](const httplib::Request& req, httplib::Response& res) {
                    // Uses Authorized, not AuthorizedOnce, so an Idempotency-Key header has no
                    // effect on this route.
                    const std::string token =
                        api.Authorized(req, Isolation::ReadCommitted, [&](DbTransaction& tx, const Session& s) {
                            return RevokeAll(tx, RequireAccount(s), s.deviceId, api.now());
                        });
                    Reply(res, 200, {{"token", token}});
                });
}

}  // namespace zo::server
