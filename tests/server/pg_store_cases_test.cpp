// The table of store cases (tests/support/services_store_cases.h) on the server's PostgreSQL core:
// each player is a device of its own, bound to the account it makes, as a session is on the server.
#include <map>

#include "server/core_account.h"
#include "server/core_achievements.h"
#include "server/core_authenticate.h"
#include "server/core_leaderboard.h"
#include "server/core_leaderboard_ranks.h"
#include "server/core_runs.h"
#include "server/core_storage.h"
#include "server/run_header.h"
#include "server_fixture.h"
#include "support/services_store_cases.h"

namespace zo {
namespace {

using server::DbTransaction;
using server::Isolation;

/// The core's operations for one device, as the ServicesStore interface presents them. The player
/// ids the caller passes are the device's own account's (the server takes no player id from a
/// request); the device ids name this device.
class PgDeviceStore final : public ServicesStore {
public:
    // Makes the device and its session in one transaction. The account is not made here:
    // `_account` stays 0 until Profile is called.
    explicit PgDeviceStore(server::DbPool& pool) : _pool(pool) {
        _device = Run_(-1, [&](DbTransaction& tx) {
            const std::int64_t device = server::CreateDevice(tx, test::WallClockMs());
            server::IssueSession(tx, device, test::WallClockMs(), &_session);
            return device;
        });
    }

    /// A run bound to this device's account and session, as the server takes one.
    std::vector<std::uint8_t> RunOf(std::int64_t score) {
        // The run must name the account's player id, which is read from the database on each call.
        // With no profile to read, "-" takes its place.
        const std::optional<PlayerProfile> me =
            Run_(std::optional<PlayerProfile>(), [&](DbTransaction& tx) { return server::ReadProfile(tx, _account); });
        return test::CaseRunBytes(me ? me->PlayerId : "-", _session, score);
    }

    // The only method that sets `_account`, through the pointer it passes. The others just read
    // it, so a case has to ask for the profile before it does anything that belongs to an account.
    std::optional<PlayerProfile> Profile(std::string_view defaultName) override {
        return Run_(std::optional<PlayerProfile>(), [&](DbTransaction& tx) {
            return std::optional(server::ProfileOfDevice(tx, _device, defaultName, test::WallClockMs(), &_account));
        });
    }
    // Without an account this answers false and never reaches the database, so LastError is left
    // as it was.
    bool SetDisplayName(std::string_view, std::string_view displayName) override {
        return _account > 0 && Run_(false, [&](DbTransaction& tx) {
                   server::Rename(tx, _account, displayName);
                   return true;
               });
    }
    DeviceState Device(std::string_view) override {
        return Run_(DeviceState{}, [&](DbTransaction& tx) { return server::ReadDevice(tx, _device); });
    }
    bool SetDevice(std::string_view, const DeviceState& state) override {
        return Run_(false, [&](DbTransaction& tx) {
            server::WriteDevice(tx, _device, state);
            return true;
        });
    }
    std::vector<AchievementProgress> Achievements(std::string_view) override {
        return Run_(std::vector<AchievementProgress>(),
                    [&](DbTransaction& tx) { return server::ReadAchievements(tx, _account); });
    }
    bool Unlock(std::string_view, std::string_view achievementId, std::int64_t nowMs, bool* failed) override {
        // Run_ only ever sets the flag to true, so it is cleared here first. The caller needs it
        // because false may also be the core's own answer, not a sign that the database failed.
        if (failed) *failed = false;
        return Run_(
            false, [&](DbTransaction& tx) { return server::UnlockAchievement(tx, _account, achievementId, nowMs); },
            failed);
    }
    bool AddSteps(std::string_view, std::string_view achievementId, std::int32_t steps, std::int32_t totalSteps,
                  std::int64_t nowMs, bool* failed) override {
        if (failed) *failed = false;
        return Run_(
            false,
            [&](DbTransaction& tx) {
                return server::AddAchievementSteps(tx, _account, achievementId, steps, totalSteps, nowMs);
            },
            failed);
    }
    // The account and session come from this object, the nonce and build from the run's own
    // header, and the score from the caller. True means that the run was stored, not that it has
    // been accepted or ranked.
    bool ReportScore(std::string_view leaderboardId, std::string_view, std::int64_t score, std::int64_t nowMs,
                     const std::vector<std::uint8_t>& run) override {
        std::string why;
        // The header is read before a transaction is opened, so a run that cannot be read costs no
        // database work and leaves its reason in LastError.
        const std::optional<server::RunHeader> header = server::ReadRunHeader(run, &why);
        if (!header) {
            _lastError = why;
            return false;
        }
        return Run_(false, [&](DbTransaction& tx) {
            server::StoreRun(
                tx, {std::string(leaderboardId), _account, _session, header->nonce, header->build, score, run, nowMs});
            return true;
        });
    }
    std::optional<StoredRun> ReadRun(std::string_view runId, std::string_view viewerId, bool* failed) override {
        if (failed) *failed = false;
        // Only the emptiness of `viewerId` counts: an empty one reads as nobody in particular, and
        // any other stands for this device's account.
        const std::optional<std::int64_t> viewer = viewerId.empty() ? std::nullopt : std::optional(_account);
        return Run_(
            std::optional<StoredRun>(), [&](DbTransaction& tx) { return server::ReadRun(tx, runId, viewer); }, failed);
    }
    std::vector<StoredRun> PlayerRuns(std::string_view, std::string_view leaderboardId, std::int32_t limit) override {
        return Run_(std::vector<StoredRun>(),
                    [&](DbTransaction& tx) { return server::AccountRuns(tx, _account, leaderboardId, limit); });
    }
    std::string SessionId(std::string_view) override { return _session; }
    std::vector<LeaderboardEntry> TopScores(std::string_view leaderboardId, std::int64_t sinceMs,
                                            std::int32_t limit) override {
        return Run_(std::vector<LeaderboardEntry>(),
                    [&](DbTransaction& tx) { return server::TopScores(tx, leaderboardId, sinceMs, limit); });
    }
    LeaderboardNeighbourhood ScoresAround(std::string_view leaderboardId, std::string_view, std::int64_t sinceMs,
                                          std::int32_t radius) override {
        return Run_(LeaderboardNeighbourhood{}, [&](DbTransaction& tx) {
            return server::ScoresAround(tx, leaderboardId, _account, sinceMs, radius);
        });
    }
    std::optional<SavedGameVersion> CurrentSavedGame(std::string_view, std::string_view name, bool* failed) override {
        if (failed) *failed = false;
        return Run_(
            std::optional<SavedGameVersion>(),
            [&](DbTransaction& tx) { return server::CurrentSavedGame(tx, _account, name); }, failed);
    }
    // With no `failed` flag here, an empty result can mean either that there is no previous
    // version or that the database failed.
    std::optional<SavedGameVersion> PreviousSavedGame(std::string_view, std::string_view name) override {
        return Run_(std::optional<SavedGameVersion>(),
                    [&](DbTransaction& tx) { return server::PreviousSavedGame(tx, _account, name); });
    }
    std::vector<SavedGameVersion> SavedGames(std::string_view) override {
        return Run_(std::vector<SavedGameVersion>(),
                    [&](DbTransaction& tx) { return server::SavedGames(tx, _account); });
    }
    // An empty result means a database failure. A conflict is a normal result, told by the
    // Conflict field inside it.
    std::optional<SavedGameCommitResult> Commit(std::string_view, const SavedGameCommit& commit) override {
        return Run_(std::optional<SavedGameCommitResult>(),
                    [&](DbTransaction& tx) { return std::optional(server::CommitSavedGame(tx, _account, commit)); });
    }
    // Holds the message of the latest failure. A later success does not clear it, so it means
    // something only right after a call that failed.
    const std::string& LastError() const override { return _lastError; }

private:
    // Runs `work` in one ReadCommitted transaction and turns a DbError into `onFailure`, the kept
    // message and the optional flag. Other exceptions pass through to the test. The type of
    // `onFailure` decides R, which is why callers spell out an optional or a vector even for an
    // empty value.
    template <class R, class F>
    R Run_(R onFailure, F&& work, bool* failed = nullptr) {
        try {
            return _pool.Transact(Isolation::ReadCommitted, work);
        } catch (const server::DbError& e) {
            _lastError = e.what();
            if (failed) *failed = true;
            return onFailure;
        }
    }

    server::DbPool& _pool;
    std::int64_t _device = 0;
    std::int64_t _account = 0;
    std::string _session;
    std::string _lastError;
};

// Maps the player numbers of the cases to devices, all on the one shared pool and database.
class PgBackend final : public test::ServicesStoreBackend {
public:
    ServicesStore& Player(int index) override {
        // operator[] puts in a null pointer for a new index, and the device is made on that first
        // use. Later calls with the same index get the same device, account and session. The
        // stores live on the heap, so references handed out stay valid as the map grows.
        auto& store = _players[index];
        if (!store) store = std::make_unique<PgDeviceStore>(test::SharedPool());
        return *store;
    }
    bool VerifiesRuns() const override { return true; }
    std::vector<std::uint8_t> RunOf(int index, std::int64_t score) override {
        // Called for its effect: it makes the device if this index is new, since the next line
        // dereferences the pointer unchecked.
        Player(index);
        return _players[index]->RunOf(score);
    }
    // Works through the whole queue of the shared database, not only the runs of this backend's
    // players.
    void AcceptRuns() override { test::AcceptPendingRuns(); }

private:
    std::map<int, std::unique_ptr<PgDeviceStore>> _players;
};

// The initializer is what matters here: it registers the cases during static initialization,
// before main runs. PostgreSQL is asked for only when the lambda is called, and a null backend
// tells the cases that there is none.
const bool kRegistered = test::RegisterServicesStoreCases(
    "PgServicesStoreCases", [] { return test::MigratedPostgres() ? std::make_unique<PgBackend>() : nullptr; });

}  // namespace
}  // namespace zo
