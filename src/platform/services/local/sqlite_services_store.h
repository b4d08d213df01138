#pragma once
/// The local platform's store: one SQLite database, "services.sqlite3" in the services folder.
///
/// Several processes (two data folders playing as two devices) may use one folder at once: every
/// operation is one transaction, writers wait for each other (busy timeout), and commits are synced
/// to the disk before they return (write-ahead log, synchronous=FULL). Outside text only ever
/// reaches SQLite as bound parameters.
#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/services/local/services_store.h"

namespace zo {

/// How a services store is opened.
struct ServicesStoreOpenOptions {
    /// Make the folder and the database when they are missing.
    bool create = true;
    /// Only read: the database must exist; nothing is created or written in it or beside it (not
    /// even its tables), and a folder that may not be written is no obstacle.
    bool readOnly = false;
    /// A file that is not a database, or one damaged past reading, is renamed aside (see
    /// KeepAsideDamagedDatabase, logged as a warning naming both paths) and a fresh store is made.
    bool replaceDamaged = false;
    /// How long an operation waits for another process's transaction to end.
    std::chrono::milliseconds busyTimeout = std::chrono::seconds(5);
};

/// Why a services store did not open.
enum class ServicesStoreFault : std::uint8_t {
    None,
    /// The folder cannot be used: a path that cannot be followed (a symbolic link loop, a name too
    /// long), something else in its place, or no folder where one is not to be made.
    Folder,
    /// The database file is missing (for a store that is not to be made).
    Missing,
    /// The file is not a database, or is damaged past reading.
    Damaged,
    /// The store cannot be written: the file or the folder is read-only or another user's, the disk
    /// is full, another program holds it.
    Unwritable,
    /// The database's tables are not the ones this program keeps (another program's file, or a
    /// later version's): it is left as it is.
    UnknownSchema,
};

class SqliteServicesStore final : public ServicesStore {
public:
    static constexpr std::string_view kFileName = "services.sqlite3";

    /// Opens the folder and the database in it as `options` say, and checks that its tables are the
    /// ones this program keeps. Nothing on a failure, with `error` set to one line naming the path
    /// and the cause, and `fault` (when given) to its kind.
    static std::unique_ptr<SqliteServicesStore> Open(const std::filesystem::path& folder, std::string* error,
                                                     const ServicesStoreOpenOptions& options,
                                                     ServicesStoreFault* fault = nullptr);
    /// Open with `create` and `busyTimeout` and the other options at their defaults.
    static std::unique_ptr<SqliteServicesStore> Open(const std::filesystem::path& folder, std::string* error,
                                                     bool create = true,
                                                     std::chrono::milliseconds busyTimeout = std::chrono::seconds(5));
    ~SqliteServicesStore() override;
    SqliteServicesStore(const SqliteServicesStore&) = delete;
    SqliteServicesStore& operator=(const SqliteServicesStore&) = delete;

    std::optional<PlayerProfile> Profile(std::string_view defaultName) override;
    /// The account, if one was ever made (never makes one).
    std::optional<PlayerProfile> ExistingProfile();
    bool SetDisplayName(std::string_view playerId, std::string_view displayName) override;
    DeviceState Device(std::string_view deviceId) override;
    bool SetDevice(std::string_view deviceId, const DeviceState& state) override;
    std::vector<AchievementProgress> Achievements(std::string_view playerId) override;
    bool Unlock(std::string_view playerId, std::string_view achievementId, std::int64_t nowMs, bool* failed) override;
    bool AddSteps(std::string_view playerId, std::string_view achievementId, std::int32_t steps,
                  std::int32_t totalSteps, std::int64_t nowMs, bool* failed) override;
    /// Ranks the score at once (this platform has no verifier); a run given with it is kept as
    /// accepted, and is the run of the score's row.
    bool ReportScore(std::string_view leaderboardId, std::string_view playerId, std::int64_t score, std::int64_t nowMs,
                     const std::vector<std::uint8_t>& run) override;
    std::vector<LeaderboardEntry> TopScores(std::string_view leaderboardId, std::int64_t sinceMs,
                                            std::int32_t limit) override;
    std::optional<StoredRun> ReadRun(std::string_view runId, std::string_view viewerId, bool* failed) override;
    std::vector<StoredRun> PlayerRuns(std::string_view playerId, std::string_view leaderboardId,
                                      std::int32_t limit) override;
    /// Made the first time it is asked for, then kept: this platform's session of a device does not end.
    std::string SessionId(std::string_view deviceId) override;
    std::optional<SavedGameVersion> CurrentSavedGame(std::string_view playerId, std::string_view name,
                                                     bool* failed) override;
    std::optional<SavedGameVersion> PreviousSavedGame(std::string_view playerId, std::string_view name) override;
    std::vector<SavedGameVersion> SavedGames(std::string_view playerId) override;
    std::optional<SavedGameCommitResult> Commit(std::string_view playerId, const SavedGameCommit& commit) override;
    const std::string& LastError() const override;

    const std::filesystem::path& DatabasePath() const;

private:
    struct Connection;
    explicit SqliteServicesStore(std::unique_ptr<Connection> connection);
    bool HasTable_(std::string_view table) const;
    std::unique_ptr<Connection> _c;
};

}  // namespace zo
