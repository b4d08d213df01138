/*
 * Keeps at most two versions of each saved game of an account, one row with the role "current" and
 * one with "previous". CommitSavedGame locks the account, reads both rows, has the incoming
 * version built and settled against the current one, and then writes the outcome back. The reads
 * that stand alone take no lock.
 */
#include "server/core_storage.h"

#include <algorithm>

#include "server/core_account.h"

namespace zo::server {

namespace {

// Reads by position: the column lists in ReadRole and SavedGames must both keep this order.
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

// The insert names no columns, so the values must follow the table's own order. A row with the
// same account, name and role is overwritten, which is why a game never has more than one version
// per role.
void Put(DbTransaction& tx, std::int64_t accountId, const SavedGameVersion& v, const char* role) {
    tx.Exec(
        "INSERT INTO saved_games VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) "
        "ON CONFLICT (account_id, name, role) DO UPDATE SET version = excluded.version, "
        "base_version = excluded.base_version, data = excluded.data, cover = excluded.cover, "
        "description = excluded.description, played_ms = excluded.played_ms, modified_ms = excluded.modified_ms",
        {accountId, v.Name, role, v.Version, v.BaseVersion, v.Data, v.Cover, v.Description, v.PlayedMs, v.ModifiedMs});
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
    // Both roles count, because the loser of a conflict is stored as previous and may carry the
    // higher number: current 4 and previous 5 give 5. With neither there, it is 0.
    const std::int64_t newest = std::max(current ? current->Version : 0, previous ? previous->Version : 0);

    // What the commit does not change comes from the version it was based on.
    const SavedGameVersion* base = nullptr;
    if (current && current->Version == commit.BaseVersion) base = &*current;
    // A commit based on 6 while 7 is current finds its base here if 6 is still the previous
    // version. A base version of 0 never picks the previous one, and when neither matches the base
    // stays null.
    if (!base && commit.BaseVersion > 0 && previous && previous->Version == commit.BaseVersion) base = &*previous;
    const SavedGameVersion incoming = IncomingSavedGame(commit, newest, base);
    const SavedGameCommitResult result = SettleSavedGameCommit(commit, current, incoming);
    // The loser of a conflict, or the version replaced, stays readable as the previous version.
    if (result.Won) {
        // With current 4 and previous 3, a winning 5 leaves 5 and 4, while a losing 5 leaves 4 and
        // 5; the old 3 is gone either way. The first save of a game has no current version to
        // move, so no previous row is written.
        if (current) Put(tx, accountId, *current, "previous");
        Put(tx, accountId, incoming, "current");
    } else {
        Put(tx, accountId, incoming, "previous");
    }
    return result;
}

}  // namespace zo::server
