#pragma once
/// Accounts and devices: a device is one installation of the game; it gets an account the first
/// time it signs in, or joins one with a link code (core_authenticate.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/local/services_store.h"
#include "server/db.h"

namespace zo::server {

/// Makes a device with no account; its id.
std::int64_t CreateDevice(DbTransaction& tx, std::int64_t nowMs);

DeviceState ReadDevice(DbTransaction& tx, std::int64_t deviceId);
void WriteDevice(DbTransaction& tx, std::int64_t deviceId, const DeviceState& state);

/// The device's account (nothing when it has none yet).
std::optional<std::int64_t> AccountOfDevice(DbTransaction& tx, std::int64_t deviceId);
std::optional<PlayerProfile> ReadProfile(DbTransaction& tx, std::int64_t accountId);

/// The device's account, made with `defaultName` when the device has none. Its id is `accountId`.
PlayerProfile ProfileOfDevice(DbTransaction& tx, std::int64_t deviceId, std::string_view defaultName,
                              std::int64_t nowMs, std::int64_t* accountId = nullptr);

/// Renames the account (the caller has checked the name).
void Rename(DbTransaction& tx, std::int64_t accountId, std::string_view displayName);

/// Holds the account's row until the transaction ends, so that one account's writes that read
/// before they write (scores, saved games) follow one another.
void LockAccount(DbTransaction& tx, std::int64_t accountId);

}  // namespace zo::server
