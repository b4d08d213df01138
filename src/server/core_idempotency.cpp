/*
 * Looks a keyed request up, runs its work only when no answer is kept, and stores the JSON reply
 * for the next time, all under the account's lock in the caller's transaction.
 */
#include "server/core_idempotency.h"

#include "server/core_account.h"

namespace zo::server {

bool IsIdempotencyKey(std::string_view key) {
    if (key.empty() || key.size() > 128) return false;
    for (const char c : key) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '.' || c == ':' || c == '-';
        if (!ok) return false;
    }
    return true;
}

nlohmann::json RunOnce(DbTransaction& tx, std::int64_t accountId, const std::optional<std::string>& key,
                       std::string_view route, std::int64_t nowMs, const std::function<nlohmann::json()>& work) {
    // A request without a key takes no lock here and keeps nothing, so repeating it repeats the
    // work.
    if (!key) return work();
    LockAccount(tx, accountId);
    const DbResult seen =
        tx.Exec("SELECT route, reply FROM idempotent_requests WHERE account_id = $1 AND key = $2", {accountId, *key});
    if (seen.Rows() > 0) {
        if (seen.Text(0, 0) != route) throw IdempotencyKeyReused{};
        return nlohmann::json::parse(seen.Text(0, 1));
    }
    // When the work throws, the insert below is not reached and the key stays free for a retry.
    nlohmann::json reply = work();
    tx.Exec("INSERT INTO idempotent_requests VALUES ($1, $2, $3, $4, $5)",
            {accountId, *key, route, reply.dump(), nowMs});
    return reply;
}

std::int64_t ForgetOldIdempotencyKeys(DbTransaction& tx, std::int64_t nowMs) {
    return tx.Exec("DELETE FROM idempotent_requests WHERE created_ms < $1", {nowMs - kIdempotencyKeepMs}).Affected();
}

}  // namespace zo::server
