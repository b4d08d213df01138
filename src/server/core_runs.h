#pragma once
/// Runs: the recording each score report carries, and the queue of their verification. A report
/// stores its run and queues a job in one transaction (StoreRun); a verifier leases the oldest job
/// (LeaseRunJob: FOR UPDATE SKIP LOCKED, then a lease, so a job whose worker died is taken again),
/// replays the run, and records the verdict (RecordVerdict), which for an accepted run keeps its
/// score by the best-of-day rule in the same transaction as the job's end.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/local/services_store.h"
#include "server/db.h"

namespace zo::server {

/// Attempts a job gets: a run whose replay never finishes (its verifier killed each time) is
/// then rejected rather than taken for ever.
inline constexpr std::int32_t kMaxRunAttempts = 3;

struct NewRun {
    std::string leaderboardId;
    std::int64_t accountId = 0;
    std::string sessionId;
    std::string nonce;
    std::string build;
    std::int64_t score = 0;
    std::vector<std::uint8_t> data;
    std::int64_t nowMs = 0;
};

/// Whether the account has posted a run with this nonce before.
bool RunNonceSeen(DbTransaction& tx, std::int64_t accountId, std::string_view nonce);

/// Keeps the run as "pending" and queues its job; the run's public id.
std::string StoreRun(DbTransaction& tx, const NewRun& run);

/// A run as `viewerAccount` may see it (an accepted run: anyone; any status: its owner), with its
/// bytes; nothing otherwise.
std::optional<StoredRun> ReadRun(DbTransaction& tx, std::string_view publicId,
                                 std::optional<std::int64_t> viewerAccount);

/// The account's runs, newest first, at most `limit`, without their bytes; only those of
/// `leaderboardId` when it is not empty.
std::vector<StoredRun> AccountRuns(DbTransaction& tx, std::int64_t accountId, std::string_view leaderboardId,
                                   std::int32_t limit);

/// A job a verifier holds.
struct RunJob {
    std::int64_t runKey = 0;  ///< runs.id
    std::string publicId;
    std::string build;
    /// What the run claims (and the report said).
    std::int64_t score = 0;
    std::vector<std::uint8_t> data;
    /// This one included.
    std::int32_t attempts = 0;
    std::int64_t queuedMs = 0;
};

/// Leases the oldest job that no worker holds (or whose lease has run out) to `worker` until
/// `nowMs + leaseMs`; nothing when the queue is empty. A job leased kMaxRunAttempts times without
/// a verdict is settled here as rejected instead.
std::optional<RunJob> LeaseRunJob(DbTransaction& tx, std::string_view worker, std::int64_t nowMs, std::int64_t leaseMs);

/// Gives a job back undone, to be taken again at once: this attempt not counted when the worker is
/// only stopping (`counted` false), counted when the replay failed.
void ReleaseRunJob(DbTransaction& tx, std::int64_t runKey, std::string_view worker, bool counted);

struct RunVerdict {
    RunStatus status = RunStatus::Rejected;
    std::optional<std::int64_t> firstBadFrame;
    std::string reason;
};

/// What an accepted run did to its board (for the rank index, after the commit).
struct KeptScore {
    std::string leaderboardId;
    std::int64_t accountId = 0;
    std::int64_t score = 0;
    std::int64_t reportedMs = 0;
};

/// Records the verdict and ends the job, if `worker` still holds it (false: another worker took
/// it over, and this verdict is dropped). An accepted run's score is kept by the best-of-day rule
/// of its report's day; `kept` gets it when it changed the board.
bool RecordVerdict(DbTransaction& tx, std::int64_t runKey, std::string_view worker, const RunVerdict& verdict,
                   std::int64_t nowMs, std::optional<KeptScore>* kept);

/// Jobs waiting, and the age of the oldest (0 when none).
struct RunQueueState {
    std::int64_t waiting = 0;
    std::int64_t oldestMs = 0;
};
RunQueueState QueueState(DbTransaction& tx, std::int64_t nowMs);

}  // namespace zo::server
