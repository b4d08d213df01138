/*
 * Turns HTTP requests into checked values, and results or failures into JSON answers. A registered
 * route runs inside the wrapper made by Wrap_, which notes the route's name for the thread, calls
 * the handler and translates what it throws. A handler typically reads its fields with the helpers
 * here, then enters one of Api's authorising templates, which check the token and spend the
 * account's limit inside the transaction. The helpers refuse by throwing ApiError, so they belong
 * inside a wrapped handler. The rate limiters live in Api and are shared by its routes, while the
 * current route name is kept per thread.
 */
#include "server/api_common.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

#include "server/json_log.h"
#include "server/time_util.h"

namespace zo::server {

namespace {

// One copy per thread, so requests served at the same time do not overwrite each other's name. It
// keeps its value after a request until SetCurrentRoute is called again on that thread.
thread_local std::string tCurrentRoute = "other";

// The position of a character is its six-bit value. Base64Value is the inverse of this table, so
// the two must change together.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 'A' to 'Z' give 0 to 25, 'a' to 'z' 26 to 51 and the digits 52 to 61; 'T', for example, gives
// 19. The padding sign '=' gives -1 like any foreign character, so Base64Decode has to deal with
// padding before it calls this.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

/// The address in its canonical text form, or nothing.
std::optional<std::string> CanonicalAddress(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // inet_pton needs a terminated C string, which a string_view does not promise, hence the copy.
    const std::string s(text);
    unsigned char buffer[16];
    char out[INET6_ADDRSTRLEN];
    // Parsing to bytes and printing them again gives different spellings of one address the same
    // text, so addresses can be compared as strings. The buffers are sized for IPv6 and so hold
    // IPv4 too. Text with a port or a host name fails both attempts.
    if (inet_pton(AF_INET, s.c_str(), buffer) == 1 && inet_ntop(AF_INET, buffer, out, sizeof out)) return out;
    if (inet_pton(AF_INET6, s.c_str(), buffer) == 1 && inet_ntop(AF_INET6, buffer, out, sizeof out)) return out;
    return std::nullopt;
}

}  // namespace

const std::string& CurrentRoute() { return tCurrentRoute; }
void SetCurrentRoute(const char* name) { tCurrentRoute = name; }

void Reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// A retryAfter of 0 means that no waiting time is known, and the header is left out.
void ReplyError(httplib::Response& res, const ApiError& error) {
    if (error.retryAfter > 0) res.set_header("Retry-After", std::to_string(error.retryAfter));
    Reply(res, error.status, {{"error", error.code}, {"message", error.message}});
}

json ParseObject(const httplib::Request& req) {
    // With exceptions off, broken JSON yields a discarded value, which is not an object. The one
    // test below therefore refuses both malformed text and valid JSON of another kind, such as an
    // array.
    json body = json::parse(req.body, nullptr, /*allow_exceptions=*/false);
    if (!body.is_object()) throw ApiError{400, "bad_json", "the body is not a JSON object"};
    return body;
}

std::int64_t IntField(const json& body, const char* name, std::int64_t low, std::int64_t high,
                      std::optional<std::int64_t> fallback) {
    const auto found = body.find(name);
    // An explicit null counts as absent. The fallback is returned as it is, without being held
    // against `low` and `high`.
    if (found == body.end() || found->is_null()) {
        if (fallback) return *fallback;
        throw ApiError{400, "bad_field", std::string(name) + " is missing"};
    }
    const auto bad = [&] {
        return ApiError{
            400, "bad_field",
            std::string(name) + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high)};
    };
    std::int64_t value = 0;
    // The parser stores non-negative integers as unsigned, and is_number_integer is true for them
    // too, so this case must come first. Otherwise 9223372036854775808 would be converted to a
    // signed value before its size was checked. A number such as 5.0 is stored as floating point
    // and is refused.
    if (found->is_number_unsigned()) {
        const auto u = found->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) throw bad();
        value = static_cast<std::int64_t>(u);
    } else if (found->is_number_integer()) {
        value = found->get<std::int64_t>();
    } else {
        throw bad();
    }
    if (value < low || value > high) throw bad();
    return value;
}

bool BoolField(const json& body, const char* name) {
    const auto found = body.find(name);
    // There is no fallback: absent, null, 1 and "true" are all refused with the same message.
    if (found == body.end() || !found->is_boolean())
        throw ApiError{400, "bad_field", std::string(name) + " must be true or false"};
    return found->get<bool>();
}

// Treats null as absent, as IntField does. Neither length nor content is checked here; callers
// apply their own rule, such as IsDisplayName.
std::string StringField(const json& body, const char* name, std::optional<std::string> fallback) {
    const auto found = body.find(name);
    if (found == body.end() || found->is_null()) {
        if (fallback) return *fallback;
        throw ApiError{400, "bad_field", std::string(name) + " is missing"};
    }
    if (!found->is_string()) throw ApiError{400, "bad_field", std::string(name) + " must be a string"};
    return found->get<std::string>();
}

std::int64_t IntQuery(const httplib::Request& req, const char* name, std::int64_t low, std::int64_t high,
                      std::int64_t fallback) {
    if (!req.has_param(name)) return fallback;
    const std::string text = req.get_param_value(name);
    std::int64_t value = 0;
    // from_chars stops at the first character that does not fit, so comparing `end` with the end
    // of the text is what refuses "12abc". A parameter that is present but empty is an error and
    // does not get the fallback.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw ApiError{400, "bad_field",
                       std::string(name) + " must be from " + std::to_string(low) + " to " + std::to_string(high)};
    return value;
}

bool IsIdText(std::string_view text, std::size_t maxLength) {
    // The ranges are spelled out so that the result does not depend on the locale, as isalnum
    // would.
    return !text.empty() && text.size() <= maxLength && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    });
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups of three bytes, four characters each: 4 bytes give (4 + 2) / 3 * 4
    // = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as `i + 2 < size` because `size - 2` would wrap round for fewer than two bytes. Each
    // group is packed into 24 bits and cut into four six-bit indexes.
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    // One byte is left: its 8 bits fill two characters, the second padded with four zero bits. The
    // byte 0x4D gives indexes 19 and 16, so "TQ==".
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = bytes[i] << 16;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const int a = Base64Value(text[i]), b = Base64Value(text[i + 1]);
        // Padding counts only in the last group. A '=' anywhere else reaches Base64Value, gives -1
        // and makes the whole text fail.
        const bool pad2 = last && text[i + 2] == '=' && text[i + 3] == '=';
        const bool pad1 = last && !pad2 && text[i + 3] == '=';
        const int c = pad2 ? 0 : Base64Value(text[i + 2]);
        const int d = pad2 || pad1 ? 0 : Base64Value(text[i + 3]);
        if (a < 0 || b < 0 || c < 0 || d < 0) return std::nullopt;
        // Padded places were set to 0, so the group is always 24 bits and the padding only decides
        // how many bytes are kept. In "TR==" the group is 0x4D1000; its low 16 bits are not zero,
        // so it is refused, while "TQ==" gives 0x4D0000 and passes.
        const std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (!pad2) out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
        if (!pad2 && !pad1) out.push_back(static_cast<std::uint8_t>(v & 0xff));
        // The bits a padded end leaves over must be zero, so each byte string has one text form.
        if ((pad2 && (v & 0xffff)) || (pad1 && (v & 0xff))) return std::nullopt;
    }
    return out;
}

// ---- Api ----

Api::Api(const ServerSettings& s, DbPool& pool, Metrics& m)
    : settings(s),
      db(pool),
      metrics(m),
      now(NowMs),
      _byAddress(s.rateAddress / 60.0, std::max(10.0, s.rateAddress / 6.0)),
      _byAccount(s.rateAccount / 60.0, std::max(10.0, s.rateAccount / 6.0)),
      _newDevices(s.rateDevices / 3600.0, std::max(1.0, s.rateDevices / 4.0)) {}

std::string Api::ClientAddress(const httplib::Request& req) const {
    // Falls back to the raw text when the peer's address cannot be parsed, so there is always
    // something to count by.
    const std::string peer = CanonicalAddress(req.remote_addr).value_or(req.remote_addr);
    auto trusted = [&](const std::string& address) {
        return std::any_of(settings.trustedProxies.begin(), settings.trustedProxies.end(),
                           [&](const std::string& p) { return CanonicalAddress(p).value_or(p) == address; });
    };
    // The header is read only when the direct peer is a listed proxy; from anyone else it is
    // ignored.
    if (!trusted(peer) || !req.has_header("X-Forwarded-For")) return peer;
    // Every proxy appends the address it got the request from: the client is the last address that
    // is not one of ours. Anything a client wrote itself lies further left, and is not believed.
    std::string chain;
    // The header may occur several times; joining the values in order makes one list whose right
    // end is the newest entry.
    for (std::size_t i = 0, n = req.get_header_value_count("X-Forwarded-For"); i < n; ++i)
        chain += (chain.empty() ? "" : ",") + req.get_header_value("X-Forwarded-For", i);
    std::string_view rest = chain;
    // Walks from right to left. With listed proxies P1 and P2, peer P2 and the chain "x, client,
    // P1", P1 is skipped, `client` is returned and x is never looked at. An entry that is not an
    // address ends the walk with the peer, as does a chain made up of listed proxies alone.
    while (!rest.empty()) {
        const auto comma = rest.rfind(',');
        const std::string_view item = comma == std::string_view::npos ? rest : rest.substr(comma + 1);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(0, comma);
        const std::optional<std::string> address = CanonicalAddress(item);
        if (!address) return peer;
        if (!trusted(*address)) return *address;
    }
    return peer;
}

void Api::LimitAddress(const std::string& address) {
    // Take returns the seconds to wait; a positive value means that the request is refused, and it
    // is passed on as Retry-After.
    if (const std::int32_t wait = _byAddress.Take(address); wait > 0) {
        metrics.CountRateLimited("address");
        throw ApiError{429, "rate_limited", "too many requests from this address", wait};
    }
}

// Counts in a limiter of its own, so making devices has a separate allowance from the address's
// ordinary requests.
void Api::LimitNewDevice(const std::string& address) {
    if (const std::int32_t wait = _newDevices.Take(address); wait > 0) {
        metrics.CountRateLimited("devices");
        throw ApiError{429, "rate_limited", "too many new devices from this address", wait};
    }
}

void Api::LimitAccount_(const Session& session) {
    // The prefix keeps account 7 ("a7") and device 7 ("d7") from sharing one allowance. Devices of
    // one account share theirs.
    const std::string key =
        session.accountId ? "a" + std::to_string(*session.accountId) : "d" + std::to_string(session.deviceId);
    if (const std::int32_t wait = _byAccount.Take(key); wait > 0) {
        metrics.CountRateLimited("account");
        throw ApiError{429, "rate_limited", "too many requests for this account", wait};
    }
}

std::optional<std::string> Api::IdempotencyKey_(const httplib::Request& req) {
    if (!req.has_header("Idempotency-Key")) return std::nullopt;
    std::string key = req.get_header_value("Idempotency-Key");
    // A malformed key is refused, not ignored: without it a repeated write would run a second
    // time. AuthorizedOnce calls this first, so the 400 comes before any token check.
    if (!IsIdempotencyKey(key))
        throw ApiError{400, "bad_field", "an Idempotency-Key is 1 to 128 characters of A-Z a-z 0-9 _ . : -"};
    return key;
}

std::string Api::BearerToken_(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view kScheme = "Bearer ";
    // The scheme must match exactly, including case and the single space, and something must
    // follow it. Nothing is refused here: callers test the result with IsTokenForm, after which
    // Authorized throws 401 and MaybeAuthorized goes on without a session.
    if (header.size() <= kScheme.size() || header.compare(0, kScheme.size(), kScheme) != 0) return {};
    return header.substr(kScheme.size());
}

// Widened before multiplying, because 30 days are already 2,592,000,000 ms, more than 32 bits can
// hold with a sign.
std::int64_t Api::SessionLifetimeMs_() const { return std::int64_t{settings.sessionDays} * 86'400'000; }

std::int64_t RequireAccount(const Session& session) {
    if (!session.accountId) throw ApiError{404, "no_account", "this device has not signed in yet"};
    return *session.accountId;
}

// ---- Routes ----

Routes::Handler Routes::Wrap_(const char* name, Handler handler) {
    // Only the pointer `name` is kept, so it must stay valid as long as the route does; the routes
    // pass string literals.
    return [name, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        SetCurrentRoute(name);
        try {
            handler(req, res);
        } catch (const ApiError& e) {
            ReplyError(res, e);
        } catch (const DbUnavailable& e) {
            LogEvent(LogLevel::Warning, "database_unavailable", {{"route", name}, {"reason", e.what()}});
            ReplyError(res, {503, "unavailable", "the service cannot reach its database; try again later", 2});
        } catch (const DbError& e) {
            // A lock or a statement that timed out: the database is slow now, not broken; the
            // request may be sent again (a write with its Idempotency-Key is done once).
            if (e.SqlState() == "55P03" || e.SqlState() == "57014") {
                LogEvent(LogLevel::Warning, "database_slow", {{"route", name}, {"reason", e.what()}});
                ReplyError(res, {503, "unavailable", "the service's database is slow to answer; try again later", 1});
                return;
            }
            // The reason goes to the log only; the client gets a fixed text, so database details
            // stay out of the answer.
            LogEvent(LogLevel::Error, "request_failed", {{"route", name}, {"reason", e.what()}});
            ReplyError(res, {500, "internal", "the request failed on the server"});
        } catch (const std::exception& e) {
            LogEvent(LogLevel::Error, "request_failed", {{"route", name}, {"reason", e.what()}});
            ReplyError(res, {500, "internal", "the request failed on the server"});
        }
    };
}

// Get, Post and Put differ only in the HTTP method; all pass through Wrap_, so no route registered
// here skips the error handling.
void Routes::Get(const char* pattern, const char* name, Handler handler) {
    _server.Get(pattern, Wrap_(name, std::move(handler)));
}
void Routes::Post(const char* pattern, const char* name, Handler handler) {
    _server.Post(pattern, Wrap_(name, std::move(handler)));
}
void Routes::Put(const char* pattern, const char* name, Handler handler) {
    _server.Put(pattern, Wrap_(name, std::move(handler)));
}

}  // namespace zo::server
