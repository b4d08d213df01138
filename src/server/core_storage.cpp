#include "server/core_storage.h"

#include <algorithm>

#include "server/core_account.h"

namespace zo::server {

namespace {

SavedGameVersion ReadVersion(const DbResult& r, int row) {
    SavedGameVersion v;
    v.Name = r.Text(row, 0);
    v.Version = r.Int(row, 1);
    v.BaseVersion = r.Int(row, 2);
    v.Data = r.Bytes(row, 3);
    v.Cover = r.Bytes(row, 4);
    v.Description = r.Text(row, 5);
    v.PlayedMs = r.Int(row, 6);
    v.ModifiedMs = r.Int(row, 7);
    return v;
}

std::optional<SavedGameVersion> ReadRole(DbTransaction& tx, std::int64_t accountId, std::string_view name,
                                         const char* role) {
    const DbResult r = tx.Exec(
        "SELECT name, version, base_version, data, cover, description, played_ms, modified_ms FROM saved_games "
        "WHERE account_id = $1 AND name = $2 AND role = $3",
        {accountId, name, role});
    if (r.Rows() == 0) return std::nullopt;
    return ReadVersion(r, 0);
}

void Put(DbTransaction& tx, std::int64_t accountId, const SavedGameVersion& v, const char* role) {
    tx.Exec(
        "INSERT INTO saved_games VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) "
        "ON CONFLICT (account_id, name, role) DO UPDATE SET version = excluded.version, "
        "base_version = excluded.base_version, data = excluded.data, cover = excluded.cover, "
        "description = excluded.description, played_ms = excluded.played_ms, modified_ms = excluded.modified_ms",
        {accountId, v.Name, role, v.Version, v.BaseVersion, v.Data, v.Cover, v.Description, v.PlayedMs, v.ModifiedMs});
}

bool IncomingWins(ConflictResolutionStrategy strategy, const SavedGameVersion& current,
                  const SavedGameVersion& incoming) {
    switch (strategy) {
        case ConflictResolutionStrategy::UseLongestPlaytime:
            // A tie goes to the newer commit, as "most recently saved" would.
            return incoming.PlayedMs >= current.PlayedMs;
        case ConflictResolutionStrategy::UseMostRecentlySaved:
            return true;
        case ConflictResolutionStrategy::UseOriginal:
            return false;
    }
    return true;
}

}  // namespace

std::optional<SavedGameVersion> CurrentSavedGame(DbTransaction& tx, std::int64_t accountId, std::string_view name) {
    return ReadRole(tx, accountId, name, "current");
}

std::optional<SavedGameVersion> PreviousSavedGame(DbTransaction& tx, std::int64_t accountId, std::string_view name) {
    return ReadRole(tx, accountId, name, "previous");
}

std::vector<SavedGameVersion> SavedGames(DbTransaction& tx, std::int64_t accountId) {
    const DbResult r = tx.Exec(
        "SELECT name, version, base_version, data, cover, description, played_ms, modified_ms FROM saved_games "
        "WHERE account_id = $1 AND role = 'current' ORDER BY name COLLATE \"C\"",
        {accountId});
    std::vector<SavedGameVersion> out;
    for (int i = 0; i < r.Rows(); ++i) out.push_back(ReadVersion(r, i));
    return out;
}

SavedGameCommitResult CommitSavedGame(DbTransaction& tx, std::int64_t accountId, const SavedGameCommit& commit) {
    // Two devices committing at once: the second waits and then sees the first's version.
    LockAccount(tx, accountId);
    const std::optional<SavedGameVersion> current = CurrentSavedGame(tx, accountId, commit.Name);
    const std::optional<SavedGameVersion> previous = PreviousSavedGame(tx, accountId, commit.Name);
    const std::int64_t newest = std::max(current ? current->Version : 0, previous ? previous->Version : 0);

    SavedGameVersion incoming;
    incoming.Name = commit.Name;
    incoming.Version = newest + 1;
    incoming.BaseVersion = commit.BaseVersion;
    incoming.Data = commit.Data;
    // What the commit does not change comes from the version it was based on.
    const SavedGameVersion* base = nullptr;
    if (current && current->Version == commit.BaseVersion) base = &*current;
    if (!base && commit.BaseVersion > 0 && previous && previous->Version == commit.BaseVersion) base = &*previous;
    incoming.Cover = commit.Cover ? *commit.Cover : (base ? base->Cover : std::vector<std::uint8_t>());
    incoming.Description = commit.Description ? *commit.Description : (base ? base->Description : std::string());
    incoming.PlayedMs = commit.PlayedMs ? std::max<std::int64_t>(*commit.PlayedMs, 0) : (base ? base->PlayedMs : 0);
    incoming.ModifiedMs = commit.ModifiedMs;

    SavedGameCommitResult result;
    result.Conflict = current.has_value() && current->Version != commit.BaseVersion;
    result.Won = !result.Conflict || IncomingWins(commit.Strategy, *current, incoming);
    // The loser of a conflict, or the version replaced, stays readable as the previous version.
    if (result.Won) {
        if (current) Put(tx, accountId, *current, "previous");
        Put(tx, accountId, incoming, "current");
        result.Current = incoming;
    } else {
        Put(tx, accountId, incoming, "previous");
        result.Current = *current;
    }
    return result;
}

}  // namespace zo::server
