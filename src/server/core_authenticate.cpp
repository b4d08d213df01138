/*
 * Issues and checks session tokens, and makes and redeems the link codes that join a device to an
 * account. Tokens and codes are stored only as SHA-256 hashes; the plain text exists in what
 * IssueSession and NewLinkCode return and can't be read back later. Authenticate turns a token
 * into its device and account, and RedeemLinkCode moves a device to the account behind a code. All
 * of it runs in the caller's transaction, and failed guesses count only if that commits.
 */
#include "server/core_authenticate.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>

namespace zo::server {

namespace {

void RandomBytes(unsigned char* out, std::size_t n) {
    if (RAND_bytes(out, static_cast<int>(n)) != 1) throw DbError("no randomness available");
}

std::string Hex(const unsigned char* bytes, std::size_t n) {
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out += "0123456789abcdef"[bytes[i] >> 4];
        out += "0123456789abcdef"[bytes[i] & 15];
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> Sha256(std::string_view text) {
    std::vector<std::uint8_t> out(32);
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), out.data(), &length, EVP_sha256(), nullptr) != 1 || length != 32)
        throw DbError("SHA-256 failed");
    return out;
}

// The form IssueSession hands out: 32 bytes as 64 lower-case hex digits. Upper case is refused,
// and Authenticate drops anything else before hashing or querying.
bool IsTokenForm(std::string_view token) {
    return token.size() == 64 && std::all_of(token.begin(), token.end(),
                                             [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    RandomBytes(raw.data(), raw.size());
    return Hex(raw.data(), raw.size());
}

std::string IssueSession(DbTransaction& tx, std::int64_t deviceId, std::int64_t nowMs, std::string* sessionId) {
    // The length must stay in step with IsTokenForm. The shorter session id is a separate random
    // value stored in the clear, so it can name a session without revealing its token.
    std::string token = RandomHex(32);
    const std::string id = RandomHex(8);
    tx.Exec(
        "INSERT INTO sessions (token_hash, device_id, created_ms, last_used_ms, session_id) VALUES ($1, $2, $3, $3, "
        "$4)",
        {Sha256(token), deviceId, nowMs, id});
    if (sessionId) *sessionId = id;
    return token;
}

std::optional<Session> Authenticate(DbTransaction& tx, std::string_view token, std::int64_t nowMs,
                                    std::int64_t lifetimeMs) {
    if (!IsTokenForm(token)) return std::nullopt;
    const std::vector<std::uint8_t> hash = Sha256(token);
    // The comparison is strict: with a lifetime of 1,000 and a time of 5,000, a session last used
    // at 4,001 still holds and one at 4,000 has run out.
    const DbResult r = tx.Exec(
        "SELECT s.device_id, d.account_id, s.last_used_ms, s.session_id FROM sessions s "
        "JOIN devices d ON d.id = s.device_id "
        "WHERE s.token_hash = $1 AND NOT s.revoked AND s.last_used_ms > $2",
        {hash, nowMs - lifetimeMs});
    if (r.Rows() == 0) return std::nullopt;
    Session session{r.Int(0, 0), std::nullopt, r.Text(0, 3)};
    // A device without an account still has a valid session; accountId just stays empty.
    if (!r.IsNull(0, 1)) session.accountId = r.Int(0, 1);
    // The lifetime counts from the last use; once a minute is often enough to write it down.
    if (nowMs - r.Int(0, 2) > 60'000)
        tx.Exec("UPDATE sessions SET last_used_ms = $2 WHERE token_hash = $1", {hash, nowMs});
    return session;
}

std::string RevokeAll(DbTransaction& tx, std::int64_t accountId, std::int64_t deviceId, std::int64_t nowMs) {
    tx.Exec(
        "UPDATE sessions SET revoked = true WHERE NOT revoked AND device_id IN "
        "(SELECT id FROM devices WHERE account_id = $1)",
        {accountId});
    // Covers the calling device even if it isn't linked to `accountId`. The new session has to be
    // issued after both updates, or it would be revoked with the rest.
    tx.Exec("UPDATE sessions SET revoked = true WHERE device_id = $1", {deviceId});
    tx.Exec("UPDATE devices SET signed_in = false WHERE id = $1", {deviceId});
    return IssueSession(tx, deviceId, nowMs);
}

LinkCode NewLinkCode(DbTransaction& tx, std::int64_t accountId, std::int64_t nowMs) {
    // Rejection sampling keeps every character equally likely.
    const auto n = static_cast<unsigned>(kLinkCodeAlphabet.size());
    // The largest multiple of n that fits in 256. With 30 characters it would be 240: bytes 240 to
    // 255 are dropped, since b % n would otherwise favour the first 16 characters.
    const unsigned limit = 256 - 256 % n;
    std::string code;
    while (code.size() < 8) {
        unsigned char bytes[16];
        RandomBytes(bytes, sizeof bytes);
        for (unsigned char b : bytes)
            if (b < limit && code.size() < 8) code += kLinkCodeAlphabet[b % n];
    }
    // A new code replaces the account's earlier unused one, so only the latest can be redeemed.
    tx.Exec("DELETE FROM link_codes WHERE account_id = $1 AND NOT used", {accountId});
    // Old used and expired codes of anyone go too; they only ever grow the table.
    tx.Exec("DELETE FROM link_codes WHERE expires_ms < $1", {nowMs - kLinkCodeLifetimeMs});
    const std::int64_t expires = nowMs + kLinkCodeLifetimeMs;
    tx.Exec(
        "INSERT INTO link_codes (code_hash, account_id, expires_ms) VALUES ($1, $2, $3) "
        "ON CONFLICT (code_hash) DO UPDATE SET account_id = excluded.account_id, "
        "expires_ms = excluded.expires_ms, used = false",
        {Sha256(code), accountId, expires});
    return {code, expires};
}

// Brings typed text to the form NewLinkCode hashed: spaces and dashes go, letters become upper
// case, and exactly 8 characters of the alphabet must remain. The length limit keeps a huge input
// from being scanned.
std::optional<std::string> NormalizeLinkCode(std::string_view text) {
    if (text.size() > 64) return std::nullopt;
    std::string code;
    for (char c : text) {
        if (c == ' ' || c == '-') continue;
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (kLinkCodeAlphabet.find(upper) == std::string_view::npos) return std::nullopt;
        code += upper;
    }
    if (code.size() != 8) return std::nullopt;
    return code;
}

Redeem RedeemLinkCode(DbTransaction& tx, std::int64_t deviceId, std::string_view address, std::string_view code,
                      std::int64_t nowMs, std::int64_t* accountId) {
    const std::int64_t since = nowMs - kLinkCodeLifetimeMs;
    // One device's guesses are counted one after another.
    tx.Exec("SELECT pg_advisory_xact_lock(1, $1::integer)", {static_cast<std::int32_t>(deviceId)});
    const DbResult failures = tx.Exec(
        "SELECT (SELECT count(*) FROM link_code_failures WHERE device_id = $1 AND at_ms > $3), "
        "(SELECT count(*) FROM link_code_failures WHERE address = $2 AND at_ms > $3)",
        {deviceId, address, since});
    // Checked before the code is looked at, so past the limit even a right code is refused. The
    // refusal isn't recorded, so waiting is enough for old failures to stop counting.
    if (failures.Int(0, 0) >= kLinkCodeAttempts || failures.Int(0, 1) >= kLinkCodeAttempts)
        return Redeem::TooManyAttempts;
    const std::optional<std::string> normal = NormalizeLinkCode(code);
    if (normal) {
        // One statement both checks the code and marks it used, so two devices redeeming it at
        // once can't both join.
        const DbResult found = tx.Exec(
            "UPDATE link_codes SET used = true WHERE code_hash = $1 AND NOT used AND expires_ms > $2 "
            "RETURNING account_id",
            {Sha256(*normal), nowMs});
        if (found.Rows() == 1) {
            const std::int64_t account = found.Int(0, 0);
            // Replaces whatever account the device had before.
            tx.Exec("UPDATE devices SET account_id = $2 WHERE id = $1", {deviceId, account});
            if (accountId) *accountId = account;
            return Redeem::Joined;
        }
    }
    // Removes just the failures the counts above no longer include: they take times after `since`,
    // this deletes those up to it.
    tx.Exec("DELETE FROM link_code_failures WHERE at_ms <= $1", {since});
    tx.Exec("INSERT INTO link_code_failures VALUES ($1, $2, $3)", {deviceId, address, nowMs});
    // Malformed, unknown, used and expired codes all end here and count alike. The result is
    // returned, not thrown, so the caller can commit the recorded failure.
    return Redeem::BadCode;
}

}  // namespace zo::server
