#include "server/migrations.h"

#include <algorithm>
#include <set>

#include "server/db.h"
#include "server/time_util.h"

namespace zo::server {

namespace {
// Any constant shared by every node: the lock that serialises schema changes.
constexpr std::int64_t kMigrationLock = 0x5a4f'5345'5256;  // "ZOSERV"
}  // namespace

std::vector<std::int32_t> ApplyMigrations(const std::string& url, std::chrono::milliseconds connectTimeout) {
    // A migration may rebuild a large table: it gets minutes, not the requests' seconds.
    DbConnection connection(url, connectTimeout, std::chrono::minutes(30));
    DbTransaction tx(connection, Isolation::ReadCommitted);
    tx.Exec("SELECT pg_advisory_xact_lock($1)", {kMigrationLock});
    connection.Run(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version integer PRIMARY KEY, name text NOT NULL, "
        "applied_ms bigint NOT NULL)");
    std::set<std::int32_t> applied;
    const DbResult seen = tx.Exec("SELECT version FROM schema_migrations");
    for (int i = 0; i < seen.Rows(); ++i) applied.insert(static_cast<std::int32_t>(seen.Int(i, 0)));
    std::vector<std::int32_t> done;
    for (const Migration& m : Migrations()) {
        if (applied.contains(m.version)) continue;
        connection.Run(std::string(m.sql));
        tx.Exec("INSERT INTO schema_migrations VALUES ($1, $2, $3)", {m.version, std::string(m.name), NowMs()});
        done.push_back(m.version);
    }
    tx.Commit();
    return done;
}

}  // namespace zo::server
