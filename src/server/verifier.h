#pragma once
/// zeltaorvo-verifier: takes the runs' verification jobs from PostgreSQL (core_runs.h) and replays
/// each with the game's own program, `zeltaorvo verify FILE`, as a child process: headless,
/// nothing drawn. The worker holds one game program per build it can check (asked for its build
/// id at the start); a run of any other build is recorded as unverifiable.
///
/// The child gets a file the worker writes in a private folder (0700, a name the worker makes),
/// a fixed argument list (no shell, nothing from the run), a wall-clock cap and a CPU cap
/// (RLIMIT_CPU), and its one JSON line is read within a bound and parsed strictly. A replay that
/// passes a cap is rejected; a child that dies otherwise gives the job back to be tried again (a
/// bounded number of times).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/core_runs.h"
#include "server/db.h"
#include "server/rank_index.h"

namespace zo::server {

struct VerifierSettings {
    std::string databaseUrl;
    std::string redisUrl;
    /// The game programs, by the build id each tells (`PATH build-id`).
    std::map<std::string, std::filesystem::path> games;
    /// The worker's name in the jobs it leases (host and process id by default).
    std::string name;
    /// A replay's caps: its wall-clock time, and the CPU seconds of its process.
    std::chrono::seconds maxSeconds{120};
    std::int32_t maxCpuSeconds = 120;
    /// How often an empty queue is asked again.
    std::chrono::milliseconds pollInterval{200};
    /// Where the private folder of the run files is made ($TMPDIR or /tmp when empty).
    std::filesystem::path scratchParent;
    /// Stop once the queue is empty (for a bounded run of the benchmarks).
    bool untilEmpty = false;
};

/// What a child's replay came to.
struct ReplayOutcome {
    enum class Kind : std::uint8_t {
        /// The child gave a verdict.
        Verdict,
        /// It passed a cap (the verdict is a rejection).
        Capped,
        /// It died or said nothing that reads as a verdict: the job is tried again.
        Failed,
        /// The worker is stopping: the job goes back as it was.
        Stopped,
    };
    Kind kind = Kind::Failed;
    RunVerdict verdict;
    /// Why, for the log, when it is not a verdict.
    std::string why;
};

/// Reads the one JSON line of `zeltaorvo verify` (its exit `status`) as a verdict; nothing when it
/// is not one: the wrong shape, a verdict that disagrees with the status, a claimed score that is
/// not the run's.
std::optional<RunVerdict> ParseVerifyLine(const std::string& output, int status, std::int64_t runScore);

/// Runs `game verify file` under the caps; `stop` ends it early (Stopped).
ReplayOutcome ReplayWithGame(const std::filesystem::path& game, const std::filesystem::path& file,
                             std::int64_t runScore, const VerifierSettings& settings, const std::atomic<bool>& stop);

/// Asks `game build-id` for its build id (16 lower-case hex digits); nothing with `error` set.
std::optional<std::string> AskBuildId(const std::filesystem::path& game, std::string* error);

class Verifier {
public:
    explicit Verifier(VerifierSettings settings);
    ~Verifier();
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;

    /// Takes and checks jobs until `stop` is set (or, with untilEmpty, the queue is empty); false
    /// when its folder cannot be made.
    bool Run(const std::atomic<bool>& stop);
    /// Jobs with a verdict since the start.
    std::int64_t Checked() const { return _checked; }

private:
    /// One job: leased, replayed, recorded. False when the queue was empty.
    bool Step_(const std::atomic<bool>& stop);
    RunVerdict Check_(const RunJob& job, std::int64_t score, const std::atomic<bool>& stop, bool* retry, bool* stopped);
    void LogThroughput_(bool final);

    VerifierSettings _settings;
    DbPool _db;
    std::unique_ptr<RankIndex> _rankIndex;
    std::filesystem::path _scratch;
    std::int64_t _checked = 0;
    std::int64_t _checkedAtLastLog = 0;
    double _replaySeconds = 0.0;
    std::chrono::steady_clock::time_point _started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point _lastLog = _started;
};

}  // namespace zo::server
