#pragma once
/// Saved games of one account: numbered versions, the metadata a commit does not change kept from
/// the version it was based on, and conflicts (a commit on a version another commit already
/// replaced) settled by the commit's strategy, the losing version kept as the previous one.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/services/local/services_store.h"
#include "server/db.h"

namespace zo::server {

std::optional<SavedGameVersion> CurrentSavedGame(DbTransaction& tx, std::int64_t accountId, std::string_view name);
std::optional<SavedGameVersion> PreviousSavedGame(DbTransaction& tx, std::int64_t accountId, std::string_view name);
/// Every saved game's current version, by name.
std::vector<SavedGameVersion> SavedGames(DbTransaction& tx, std::int64_t accountId);
SavedGameCommitResult CommitSavedGame(DbTransaction& tx, std::int64_t accountId, const SavedGameCommit& commit);

}  // namespace zo::server
