/*
 * Reads and writes the rows of devices and accounts, always inside the caller's transaction, so
 * nothing here lasts until the caller commits. A device row starts without an account;
 * ProfileOfDevice gives it one when it has none. An account has two ids: the numeric row id these
 * functions take, and the random player id that appears in its profile.
 */
#include "server/core_account.h"

#include <openssl/rand.h>

namespace zo::server {

namespace {

// Ten random bytes, 80 bits, become "p" and 20 hex digits, high half of each byte first: 0x3f adds
// "3", then "f". If OpenSSL has no randomness it throws rather than use an unfilled buffer.
std::string NewPlayerId() {
    unsigned char bytes[10];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw DbError("no randomness for a player id");
    std::string id = "p";
    for (unsigned char b : bytes) {
        id += "0123456789abcdef"[b >> 4];
        id += "0123456789abcdef"[b & 15];
    }
    return id;
}

}  // namespace

std::int64_t CreateDevice(DbTransaction& tx, std::int64_t nowMs) {
    return tx.Exec("INSERT INTO devices (created_ms) VALUES ($1) RETURNING id", {nowMs}).Int(0, 0);
}

DeviceState ReadDevice(DbTransaction& tx, std::int64_t deviceId) {
    const DbResult r = tx.Exec("SELECT prompt_dismissed, signed_in FROM devices WHERE id = $1", {deviceId});
    // An unknown device reads as a default DeviceState, not as an error.
    if (r.Rows() == 0) return {};
    return {r.Bool(0, 0), r.Bool(0, 1)};
}

void WriteDevice(DbTransaction& tx, std::int64_t deviceId, const DeviceState& state) {
    tx.Exec("UPDATE devices SET prompt_dismissed = $2, signed_in = $3 WHERE id = $1",
            {deviceId, state.PromptDismissed, state.SignedIn});
}

std::optional<std::int64_t> AccountOfDevice(DbTransaction& tx, std::int64_t deviceId) {
    const DbResult r = tx.Exec("SELECT account_id FROM devices WHERE id = $1", {deviceId});
    // An unknown device and a device without an account give the same empty result.
    if (r.Rows() == 0 || r.IsNull(0, 0)) return std::nullopt;
    return r.Int(0, 0);
}

std::optional<PlayerProfile> ReadProfile(DbTransaction& tx, std::int64_t accountId) {
    const DbResult r = tx.Exec("SELECT player_id, display_name, created_ms FROM accounts WHERE id = $1", {accountId});
    if (r.Rows() == 0) return std::nullopt;
    return PlayerProfile{r.Text(0, 0), r.Text(0, 1), r.Int(0, 2)};
}

PlayerProfile ProfileOfDevice(DbTransaction& tx, std::int64_t deviceId, std::string_view defaultName,
                              std::int64_t nowMs, std::int64_t* accountId) {
    // The device's row stays locked: a second sign-in of the same device at once waits and then
    // finds the account the first one made.
    const DbResult device = tx.Exec("SELECT account_id FROM devices WHERE id = $1 FOR UPDATE", {deviceId});
    if (device.Rows() == 0) throw DbError("no such device");
    std::int64_t id = 0;
    if (!device.IsNull(0, 0)) {
        // The device already has an account, which keeps its own name; `defaultName` is not used.
        id = device.Int(0, 0);
    } else {
        // The account goes in first because the device row needs its id. Both writes share the
        // caller's transaction, so a rollback leaves no account without its device.
        id = tx.Exec("INSERT INTO accounts (player_id, display_name, created_ms) VALUES ($1, $2, $3) RETURNING id",
                     {NewPlayerId(), defaultName, nowMs})
                 .Int(0, 0);
        tx.Exec("UPDATE devices SET account_id = $2 WHERE id = $1", {deviceId, id});
    }
    if (accountId) *accountId = id;
    auto profile = ReadProfile(tx, id);
    if (!profile) throw DbError("a device's account is missing");
    return *profile;
}

void Rename(DbTransaction& tx, std::int64_t accountId, std::string_view displayName) {
    tx.Exec("UPDATE accounts SET display_name = $2 WHERE id = $1", {accountId, displayName});
}

void LockAccount(DbTransaction& tx, std::int64_t accountId) {
    // An id with no row locks nothing and raises no error.
    tx.Exec("SELECT 1 FROM accounts WHERE id = $1 FOR UPDATE", {accountId});
}

}  // namespace zo::server
