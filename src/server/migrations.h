#pragma once
/// The database's schema as numbered migrations (src/server/migrations/NNNN_name.sql, built into
/// the program), applied at start.
#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zo::server {

struct Migration {
    std::int32_t version;
    std::string_view name;
    std::string_view sql;
};

/// Every migration, by version.
std::span<const Migration> Migrations();

/// Applies the migrations the database has not seen, in order, in one transaction that holds an
/// advisory lock, so several nodes starting at once apply each one once. Records each in
/// schema_migrations. Returns the versions it applied; throws DbError.
std::vector<std::int32_t> ApplyMigrations(const std::string& url, std::chrono::milliseconds connectTimeout);

}  // namespace zo::server
