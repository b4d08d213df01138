/*
 * Takes a run from "pending" to its verdict with two tables: runs holds the lasting record,
 * run_jobs the verification still owed. StoreRun writes a row to each, LeaseRunJob puts a worker's
 * name and a deadline on the job, and the job row goes when the run is settled. ReleaseRunJob and
 * RecordVerdict act only while that name is still on the job, which is how a late worker is kept
 * from touching a job that has passed to another. ReadRun and AccountRuns only read, and share
 * RunOfRow.
 */
#include "server/core_runs.h"

#include "platform/services/display_name.h"
#include "server/core_authenticate.h"
#include "server/core_leaderboard.h"

namespace zo::server {

namespace {

/// A reason as it is kept: printable ASCII, at most 300 characters (what a verifier says is read
/// back by owners' clients).
std::string KeptReason(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, 300)) out += c >= ' ' && c <= '~' ? c : '?';
    return out;
}

// Reads columns by position. Pass `withData` only when the query selects the bytes as a tenth
// column; a status text that cannot be parsed reads as Pending.
StoredRun RunOfRow(const DbResult& r, int row, bool withData) {
    StoredRun run;
    run.RunId = r.Text(row, 0);
    run.LeaderboardId = r.Text(row, 1);
    run.PlayerId = r.Text(row, 2);
    run.DisplayName = r.Text(row, 3);
    run.Score = r.Int(row, 4);
    run.Status = ParseRunStatus(r.Text(row, 5)).value_or(RunStatus::Pending);
    if (!r.IsNull(row, 6)) run.FirstBadFrame = r.Int(row, 6);
    run.Reason = r.Text(row, 7);
    run.ReportedMs = r.Int(row, 8);
    if (withData) run.Data = r.Bytes(row, 9);
    return run;
}

}  // namespace

bool RunNonceSeen(DbTransaction& tx, std::int64_t accountId, std::string_view nonce) {
    return tx.Exec("SELECT 1 FROM runs WHERE account_id = $1 AND nonce = $2", {accountId, nonce}).Rows() > 0;
}

std::string StoreRun(DbTransaction& tx, const NewRun& run) {
    const std::string publicId = "r" + RandomHex(10);
    const DbResult made = tx.Exec(
        "INSERT INTO runs (public_id, leaderboard_id, account_id, session_id, nonce, build, score, reported_ms, "
        "status, data) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, 'pending', $9) RETURNING id",
        {publicId, run.leaderboardId, run.accountId, run.sessionId, run.nonce, run.build, run.score, run.nowMs,
         run.data});
    // The job refers to the run by the internal id returned from the insert, not by the public
    // one.
    tx.Exec("INSERT INTO run_jobs (run_id, queued_ms) VALUES ($1, $2)", {made.Int(0, 0), run.nowMs});
    return publicId;
}

std::optional<StoredRun> ReadRun(DbTransaction& tx, std::string_view publicId,
                                 std::optional<std::int64_t> viewerAccount) {
    // Without a viewer $2 is null, and a comparison with null is never true in SQL, so only
    // accepted runs match. A run hidden from the viewer and an unknown id give the same empty
    // result.
    const DbResult r = tx.Exec(
        "SELECT r.public_id, r.leaderboard_id, a.player_id, a.display_name, r.score, r.status, r.first_bad_frame, "
        "r.reason, r.reported_ms, r.data FROM runs r JOIN accounts a ON a.id = r.account_id "
        "WHERE r.public_id = $1 AND (r.status = 'accepted' OR r.account_id = $2)",
        {publicId, viewerAccount ? DbParam(*viewerAccount) : DbParam::Null()});
    if (r.Rows() == 0) return std::nullopt;
    return RunOfRow(r, 0, true);
}

std::vector<StoredRun> AccountRuns(DbTransaction& tx, std::int64_t accountId, std::string_view leaderboardId,
                                   std::int32_t limit) {
    const DbResult r = tx.Exec(
        "SELECT r.public_id, r.leaderboard_id, a.player_id, a.display_name, r.score, r.status, r.first_bad_frame, "
        "r.reason, r.reported_ms FROM runs r JOIN accounts a ON a.id = r.account_id "
        "WHERE r.account_id = $1 AND ($2 = '' OR r.leaderboard_id = $2) ORDER BY r.reported_ms DESC, r.id DESC "
        "LIMIT $3",
        {accountId, leaderboardId, std::max<std::int32_t>(limit, 0)});
    std::vector<StoredRun> out;
    for (int i = 0; i < r.Rows(); ++i) out.push_back(RunOfRow(r, i, false));
    return out;
}

std::optional<RunJob> LeaseRunJob(DbTransaction& tx, std::string_view worker, std::int64_t nowMs,
                                  std::int64_t leaseMs) {
    // Goes round again only after settling and deleting a worn-out job, so it ends with a lease or
    // when no job is free to take.
    for (;;) {
        // A job another worker is taking right now is skipped, not waited for.
        const DbResult r = tx.Exec(
            "SELECT j.run_id, j.attempts, j.queued_ms FROM run_jobs j WHERE j.leased_until_ms <= $1 "
            "ORDER BY j.queued_ms, j.run_id LIMIT 1 FOR UPDATE SKIP LOCKED",
            {nowMs});
        if (r.Rows() == 0) return std::nullopt;
        const std::int64_t key = r.Int(0, 0);
        const auto attempts = static_cast<std::int32_t>(r.Int(0, 1));
        // Attempts are counted when a job is leased. With a limit of 3, the leases find 0, 1 and 2
        // here, and the fourth pick finds 3 and rejects the run.
        if (attempts >= kMaxRunAttempts) {
            // Every earlier worker died or gave up on it within its lease: a replay that ends none
            // of them is not one to wait for.
            tx.Exec(
                "UPDATE runs SET status = 'rejected', reason = $2, verdict_ms = $3 WHERE id = $1 AND status = "
                "'pending'",
                {key, "the replay did not finish in " + std::to_string(attempts) + " attempts", nowMs});
            tx.Exec("DELETE FROM run_jobs WHERE run_id = $1", {key});
            continue;
        }
        // Counting before the replay starts makes an attempt count even when the worker dies
        // without a word.
        tx.Exec("UPDATE run_jobs SET attempts = attempts + 1, leased_until_ms = $2, worker = $3 WHERE run_id = $1",
                {key, nowMs + leaseMs, worker});
        const DbResult run = tx.Exec("SELECT public_id, build, score, data FROM runs WHERE id = $1", {key});
        RunJob job;
        job.runKey = key;
        job.publicId = run.Text(0, 0);
        job.build = run.Text(0, 1);
        job.score = run.Int(0, 2);
        job.data = run.Bytes(0, 3);
        // The row was read before the update, so this lease is added by hand.
        job.attempts = attempts + 1;
        job.queuedMs = r.Int(0, 2);
        return job;
    }
}

// The job keeps its queued_ms and so its place in the queue. Not counted, a job on attempt 2 goes
// back to 1. Clearing the name also means that the worker can no longer record a verdict unless it
// leases the job again.
void ReleaseRunJob(DbTransaction& tx, std::int64_t runKey, std::string_view worker, bool counted) {
    tx.Exec(
        "UPDATE run_jobs SET leased_until_ms = 0, attempts = CASE WHEN $3 THEN attempts ELSE "
        "GREATEST(attempts - 1, 0) END, worker = '' WHERE run_id = $1 AND worker = $2",
        {runKey, worker, counted});
}

bool RecordVerdict(DbTransaction& tx, std::int64_t runKey, std::string_view worker, const RunVerdict& verdict,
                   std::int64_t nowMs, std::optional<KeptScore>* kept) {
    if (kept) kept->reset();
    // The job is locked first: a worker whose lease ran out and whose job another took over finds
    // it held by the other, and its verdict is not recorded twice.
    const DbResult job =
        tx.Exec("SELECT 1 FROM run_jobs WHERE run_id = $1 AND worker = $2 FOR UPDATE", {runKey, worker});
    if (job.Rows() == 0) return false;
    // Only a pending run is changed. One that is settled already returns no row, yet its job is
    // still deleted below and the call returns true.
    const DbResult run = tx.Exec(
        "UPDATE runs SET status = $2, first_bad_frame = $3, reason = $4, verdict_ms = $5 WHERE id = $1 "
        "AND status = 'pending' RETURNING leaderboard_id, account_id, score, reported_ms",
        {runKey, std::string(EnumName(verdict.status)),
         verdict.firstBadFrame ? DbParam(*verdict.firstBadFrame) : DbParam::Null(), KeptReason(verdict.reason), nowMs});
    tx.Exec("DELETE FROM run_jobs WHERE run_id = $1", {runKey});
    if (run.Rows() == 0 || verdict.status != RunStatus::Accepted) return true;
    // The score and its time come from the stored run, so a late verdict still counts for the day
    // of the report and not for the day of the replay.
    KeptScore score{run.Text(0, 0), run.Int(0, 1), run.Int(0, 2), run.Int(0, 3)};
    // KeepScore has to stand before the test of `kept`: the other way round, a caller passing null
    // would leave the score unkept.
    if (KeepScore(tx, score.leaderboardId, score.accountId, score.score, score.reportedMs, runKey) && kept)
        *kept = score;
    return true;
}

RunQueueState QueueState(DbTransaction& tx, std::int64_t nowMs) {
    const DbResult r = tx.Exec("SELECT count(*), COALESCE(MIN(queued_ms), 0) FROM run_jobs");
    RunQueueState state;
    state.waiting = r.Int(0, 0);
    // Leased jobs count as waiting too, as their rows are still there. An empty queue needs its
    // own case, since the 0 standing in for the missing minimum would make the age equal to
    // `nowMs`.
    state.oldestMs = state.waiting > 0 ? nowMs - r.Int(0, 1) : 0;
    return state;
}

}  // namespace zo::server
