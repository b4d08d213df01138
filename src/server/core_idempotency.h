#pragma once
/// Requests made once: a request with an Idempotency-Key runs its work the first time, and every
/// later request of the same account with the same key gets the first answer without the work
/// being done again. The key and the answer are written in the work's own transaction, so an
/// answer the client never got is either kept with its work or gone with it.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "server/db.h"

namespace zo::server {

/// How long a key is kept (a client retries within seconds; a day covers a device that was away).
inline constexpr std::int64_t kIdempotencyKeepMs = 24LL * 60 * 60 * 1000;

/// 1 to 128 characters of [A-Za-z0-9_.:-].
bool IsIdempotencyKey(std::string_view key);

/// Runs `work` once per (account, key): the answer kept for the key when there is one, else
/// work()'s answer, kept. The same key on another route is refused (IdempotencyKeyReused).
/// Locks the account's row first, so two requests with one key wait for each other.
nlohmann::json RunOnce(DbTransaction& tx, std::int64_t accountId, const std::optional<std::string>& key,
                       std::string_view route, std::int64_t nowMs, const std::function<nlohmann::json()>& work);

struct IdempotencyKeyReused {};

/// Forgets the keys older than kIdempotencyKeepMs; the number forgotten.
std::int64_t ForgetOldIdempotencyKeys(DbTransaction& tx, std::int64_t nowMs);

}  // namespace zo::server
