// The table of store cases (tests/support/services_store_cases.h) on the local platform's SQLite
// store. The file holds one account; the other players of a case are accounts added beside it,
// which the store ranks and names on its leaderboards like its own.
#include <sqlite3.h>

#include <map>

#include "platform/services/local/sqlite_services_store.h"
#include "support/services_store_cases.h"
#include "support/temp_dir.h"

namespace zo {
namespace {

/// Another player of the same file: the store's operations, with an account of its own.
class AddedAccount final : public ServicesStore {
public:
    // The id follows from the index alone, 2 giving "p-added-2", so asking again reaches the same
    // row.
    AddedAccount(SqliteServicesStore& store, int index) : _store(store), _id("p-added-" + std::to_string(index)) {}

    // Works on the store's file through a connection of its own: it inserts the account if it is
    // absent, then reads the row back. Calling it again is harmless, as the first name and time
    // are kept and returned. A failure in opening, inserting or reading gives nullopt.
    std::optional<PlayerProfile> Profile(std::string_view defaultName) override {
        sqlite3* db = nullptr;
        if (sqlite3_open(_store.DatabasePath().c_str(), &db) != SQLITE_OK) {
            // SQLite may hand out a handle even when opening fails, so it is closed here too;
            // closing a null one does nothing.
            sqlite3_close(db);
            return std::nullopt;
        }
        // The store has the same file open, so a lock it holds is waited out for up to 5 seconds
        // instead of failing at once.
        sqlite3_busy_timeout(db, 5000);
        // Made after the file's own account, so that the store keeps finding that one as its own.
        sqlite3_stmt* stmt = nullptr;
        // The values are matched by position, so the table must have exactly these three columns:
        // id, name and creation time. OR IGNORE leaves an existing row untouched.
        sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO profiles VALUES (?1, ?2, 9000000000000000)", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, _id.c_str(), -1, SQLITE_TRANSIENT);
        // The string is a temporary that dies at the end of this statement, so SQLITE_TRANSIENT is
        // needed to make SQLite copy it.
        sqlite3_bind_text(stmt, 2, std::string(defaultName).c_str(), -1, SQLITE_TRANSIENT);
        // The step also ends in SQLITE_DONE when the row existed and the insert was ignored.
        const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
        // Finalized before stmt is reused for the query, as an unfinalized statement would leak
        // and keep the connection from closing.
        sqlite3_finalize(stmt);
        std::optional<PlayerProfile> out;
        sqlite3_prepare_v2(db, "SELECT display_name, created_ms FROM profiles WHERE player_id = ?1", -1, &stmt,
                           nullptr);
        sqlite3_bind_text(stmt, 1, _id.c_str(), -1, SQLITE_TRANSIENT);
        // The name is copied into the profile here, because the column's text is no longer valid
        // once the statement is finalized.
        if (ok && sqlite3_step(stmt) == SQLITE_ROW)
            out = PlayerProfile{_id, reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                sqlite3_column_int64(stmt, 1)};
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return out;
    }
    // From here on the calls go straight to the shared store. The player id passed in says whose
    // data is meant, so an added account needs no storage of its own.
    bool SetDisplayName(std::string_view playerId, std::string_view displayName) override {
        return _store.SetDisplayName(playerId, displayName);
    }
    DeviceState Device(std::string_view deviceId) override { return _store.Device(deviceId); }
    bool SetDevice(std::string_view deviceId, const DeviceState& state) override {
        return _store.SetDevice(deviceId, state);
    }
    std::vector<AchievementProgress> Achievements(std::string_view playerId) override {
        return _store.Achievements(playerId);
    }
    bool Unlock(std::string_view playerId, std::string_view achievementId, std::int64_t nowMs, bool* failed) override {
        return _store.Unlock(playerId, achievementId, nowMs, failed);
    }
    bool AddSteps(std::string_view playerId, std::string_view achievementId, std::int32_t steps,
                  std::int32_t totalSteps, std::int64_t nowMs, bool* failed) override {
        return _store.AddSteps(playerId, achievementId, steps, totalSteps, nowMs, failed);
    }
    bool ReportScore(std::string_view leaderboardId, std::string_view playerId, std::int64_t score, std::int64_t nowMs,
                     const std::vector<std::uint8_t>& run) override {
        return _store.ReportScore(leaderboardId, playerId, score, nowMs, run);
    }
    std::optional<StoredRun> ReadRun(std::string_view runId, std::string_view viewerId, bool* failed) override {
        return _store.ReadRun(runId, viewerId, failed);
    }
    std::vector<StoredRun> PlayerRuns(std::string_view playerId, std::string_view leaderboardId,
                                      std::int32_t limit) override {
        return _store.PlayerRuns(playerId, leaderboardId, limit);
    }
    std::string SessionId(std::string_view deviceId) override { return _store.SessionId(deviceId); }
    std::vector<LeaderboardEntry> TopScores(std::string_view leaderboardId, std::int64_t sinceMs,
                                            std::int32_t limit) override {
        return _store.TopScores(leaderboardId, sinceMs, limit);
    }
    LeaderboardNeighbourhood ScoresAround(std::string_view leaderboardId, std::string_view playerId,
                                          std::int64_t sinceMs, std::int32_t radius) override {
        return _store.ScoresAround(leaderboardId, playerId, sinceMs, radius);
    }
    std::optional<SavedGameVersion> CurrentSavedGame(std::string_view playerId, std::string_view name,
                                                     bool* failed) override {
        return _store.CurrentSavedGame(playerId, name, failed);
    }
    std::optional<SavedGameVersion> PreviousSavedGame(std::string_view playerId, std::string_view name) override {
        return _store.PreviousSavedGame(playerId, name);
    }
    std::vector<SavedGameVersion> SavedGames(std::string_view playerId) override { return _store.SavedGames(playerId); }
    std::optional<SavedGameCommitResult> Commit(std::string_view playerId, const SavedGameCommit& commit) override {
        return _store.Commit(playerId, commit);
    }
    const std::string& LastError() const override { return _store.LastError(); }

private:
    // Not owned: the store has to outlive each account added to it.
    SqliteServicesStore& _store;
    std::string _id;
};

class SqliteBackend final : public test::ServicesStoreBackend {
public:
    // A constructor cannot return a failure, so it is recorded for the test and left for Ready to
    // tell.
    SqliteBackend() {
        std::string error;
        _store = SqliteServicesStore::Open(_dir.path() / "services", &error);
        EXPECT_TRUE(_store) << error;
    }
    // Index 0 is the file's own account. Another index gets its account on first use and the same
    // object afterwards, so the references handed out stay valid as long as the backend.
    ServicesStore& Player(int index) override {
        if (index == 0) return *_store;
        auto& added = _added[index];
        if (!added) added = std::make_unique<AddedAccount>(*_store, index);
        return *added;
    }
    bool Ready() const { return _store != nullptr; }

private:
    // The order of these members matters, as they are destroyed from the last to the first: the
    // accounts go before the store they refer to, and the store closes its file before the folder
    // is removed.
    test::TempDir _dir{"services_cases"};
    std::unique_ptr<SqliteServicesStore> _store;
    std::map<int, std::unique_ptr<AddedAccount>> _added;
};

// The cases are registered by initialising this constant, before main runs the tests; its value is
// not read here.
const bool kRegistered = test::RegisterServicesStoreCases("SqliteServicesStoreCases", [] {
    auto backend = std::make_unique<SqliteBackend>();
    // A store that did not open gives a null backend, so that no case gets to call Player on it.
    return backend->Ready() ? std::unique_ptr<test::ServicesStoreBackend>(std::move(backend)) : nullptr;
});

}  // namespace
}  // namespace zo
