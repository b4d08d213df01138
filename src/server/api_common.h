#pragma once
/// What every route shares: the shape of answers and errors, the reading and bounding of request
/// bodies, the client's address, and authorisation (a bearer token checked inside the route's own
/// transaction, then the account's rate limit).
#include <httplib.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/core_authenticate.h"
#include "server/core_idempotency.h"
#include "server/db.h"
#include "server/metrics.h"
#include "server/rank_index.h"
#include "server/rate_limiter.h"
#include "server/server_settings.h"

namespace zo::server {

using nlohmann::json;

/// A refusal: answered as {"error": code, "message": message} with `status`.
struct ApiError {
    int status;
    std::string code;
    std::string message;
    /// Seconds for Retry-After (429).
    std::int32_t retryAfter = 0;
};

/// The largest request body: a saved game of 1 MiB and a cover of 1 MiB in base64 fit.
inline constexpr std::size_t kMaxBody = 4 * 1024 * 1024;

void Reply(httplib::Response& res, int status, const json& body);
void ReplyError(httplib::Response& res, const ApiError& error);

/// The body as a JSON object; 400 bad_json otherwise.
json ParseObject(const httplib::Request& req);
/// A field's value within bounds; `fallback` when it is absent (400 bad_field when it is absent
/// without one, or out of bounds).
std::int64_t IntField(const json& body, const char* name, std::int64_t low, std::int64_t high,
                      std::optional<std::int64_t> fallback = std::nullopt);
bool BoolField(const json& body, const char* name);
std::string StringField(const json& body, const char* name, std::optional<std::string> fallback = std::nullopt);
/// A query parameter as a whole number within bounds (400 bad_field otherwise).
std::int64_t IntQuery(const httplib::Request& req, const char* name, std::int64_t low, std::int64_t high,
                      std::int64_t fallback);

/// 1 to `maxLength` characters of [A-Za-z0-9_.-].
bool IsIdText(std::string_view text, std::size_t maxLength);

std::string Base64Encode(std::span<const std::uint8_t> bytes);
/// Strict standard base64 (padding required, no white space); nothing when it is not.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

/// The session's account; 404 no_account when the device has none yet.
std::int64_t RequireAccount(const Session& session);

/// What the routes share.
class Api {
public:
    Api(const ServerSettings& settings, DbPool& db, Metrics& metrics);

    const ServerSettings& settings;
    DbPool& db;
    Metrics& metrics;
    /// The leaderboards' rank index; null: ranks are read from PostgreSQL.
    RankIndex* rankIndex = nullptr;
    /// The clock of every operation (milliseconds since the Unix epoch, UTC).
    std::function<std::int64_t()> now;

    /// The client's address: the peer's, or, when the peer is a trusted proxy, the last address of
    /// X-Forwarded-For that is not one.
    std::string ClientAddress(const httplib::Request& req) const;
    /// Spends one of the address's requests; throws 429 when there are none left.
    void LimitAddress(const std::string& address);
    void LimitNewDevice(const std::string& address);

    /// Runs `work(tx, session)` in one transaction after checking the request's bearer token in it
    /// (401 unauthorized otherwise) and the account's rate limit.
    template <class F>
    auto Authorized(const httplib::Request& req, Isolation isolation, F&& work) {
        const std::string token = BearerToken_(req);
        if (!IsTokenForm(token)) throw ApiError{401, "unauthorized", "a valid session token is needed"};
        return db.Transact(isolation, [&](DbTransaction& tx) {
            const std::optional<Session> session = Authenticate(tx, token, now(), SessionLifetimeMs_());
            if (!session) throw ApiError{401, "unauthorized", "the session token is unknown, expired or revoked"};
            LimitAccount_(*session);
            return work(tx, *session);
        });
    }

    /// As Authorized for a public route that shows more to a signed-in caller: `work(tx, session)`
    /// gets the session of a valid token, and nothing without one (or with one that is not valid,
    /// which is no reason to refuse what anyone may read).
    template <class F>
    auto MaybeAuthorized(const httplib::Request& req, Isolation isolation, F&& work) {
        const std::string token = BearerToken_(req);
        return db.Transact(isolation, [&](DbTransaction& tx) {
            std::optional<Session> session;
            if (IsTokenForm(token)) session = Authenticate(tx, token, now(), SessionLifetimeMs_());
            if (session) LimitAccount_(*session);
            return work(tx, session);
        });
    }

    /// As Authorized, for a route whose work changes the account's data: with an Idempotency-Key
    /// header, the work runs once per key, and a request sent again gets the first answer (see
    /// core_idempotency.h). `work(tx, session, accountId)` returns the answer's body.
    template <class F>
    json AuthorizedOnce(const httplib::Request& req, const char* route, F&& work) {
        const std::optional<std::string> key = IdempotencyKey_(req);
        try {
            return Authorized(req, Isolation::ReadCommitted, [&](DbTransaction& tx, const Session& s) {
                const std::int64_t account = RequireAccount(s);
                return RunOnce(tx, account, key, route, now(), [&]() -> json { return work(tx, s, account); });
            });
        } catch (const IdempotencyKeyReused&) {
            throw ApiError{422, "bad_field", "that Idempotency-Key was used for another kind of request"};
        }
    }

private:
    static std::optional<std::string> IdempotencyKey_(const httplib::Request& req);
    static std::string BearerToken_(const httplib::Request& req);
    std::int64_t SessionLifetimeMs_() const;
    void LimitAccount_(const Session& session);

    RateLimiter _byAddress;
    RateLimiter _byAccount;
    RateLimiter _newDevices;
};

/// Registers a route: `name` is what metrics and logs call it. Errors thrown by the handler become
/// their answers (ApiError as itself, DbUnavailable as 503, anything else 500).
class Routes {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    explicit Routes(httplib::Server& server) : _server(server) {}
    void Get(const char* pattern, const char* name, Handler handler);
    void Post(const char* pattern, const char* name, Handler handler);
    void Put(const char* pattern, const char* name, Handler handler);

private:
    Handler Wrap_(const char* name, Handler handler);
    httplib::Server& _server;
};

/// The route name of the request the calling thread serves ("other" for none).
const std::string& CurrentRoute();
void SetCurrentRoute(const char* name);

}  // namespace zo::server
