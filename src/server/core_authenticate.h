#pragma once
/// Sessions and link codes. A session token is 32 random bytes, written as 64 lower-case hex
/// digits, and a link code 8 characters of an alphabet without look-alikes; the database holds
/// only their SHA-256 hashes, so what it holds cannot be used to sign in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/db.h"

namespace zo::server {

/// The characters of a link code: no 0/O, no 1/I/L.
inline constexpr std::string_view kLinkCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
inline constexpr std::int64_t kLinkCodeLifetimeMs = 10 * 60 * 1000;
/// Failed redeems allowed per device and per address within kLinkCodeLifetimeMs.
inline constexpr std::int32_t kLinkCodeAttempts = 5;

std::vector<std::uint8_t> Sha256(std::string_view text);
/// Whether `token` has the form of a session token (64 lower-case hex digits).
bool IsTokenForm(std::string_view token);

/// What a valid token stands for.
struct Session {
    std::int64_t deviceId = 0;
    /// The device's account, once it has one.
    std::optional<std::int64_t> accountId;
    /// The session's public id (16 hex digits): what a run names as the session that played it.
    std::string sessionId;
};

/// A new session for the device; the token (shown to the device once, stored as its hash). The
/// session gets a public id of its own (random too), given in `sessionId` when asked.
std::string IssueSession(DbTransaction& tx, std::int64_t deviceId, std::int64_t nowMs,
                         std::string* sessionId = nullptr);

/// `bytes` random bytes as lower-case hex digits.
std::string RandomHex(std::size_t bytes);

/// The session of a token that is known, not revoked and used within `lifetimeMs`; marks it used.
std::optional<Session> Authenticate(DbTransaction& tx, std::string_view token, std::int64_t nowMs,
                                    std::int64_t lifetimeMs);

/// Revokes every session of every device of the account, and gives the calling device a new one,
/// signed out but still bound to the account. The new token.
std::string RevokeAll(DbTransaction& tx, std::int64_t accountId, std::int64_t deviceId, std::int64_t nowMs);

struct LinkCode {
    std::string code;
    std::int64_t expiresMs = 0;
};
/// A new code for the account, replacing its older unused ones.
LinkCode NewLinkCode(DbTransaction& tx, std::int64_t accountId, std::int64_t nowMs);

/// The code as it is stored: upper case, without spaces and dashes; nothing when it cannot be one.
std::optional<std::string> NormalizeLinkCode(std::string_view text);

enum class Redeem { Joined, BadCode, TooManyAttempts };
/// Joins the device to the code's account when the code is valid, unused and not expired (the code
/// is used up). A failure is recorded against the device and the address.
Redeem RedeemLinkCode(DbTransaction& tx, std::int64_t deviceId, std::string_view address, std::string_view code,
                      std::int64_t nowMs, std::int64_t* accountId);

}  // namespace zo::server
