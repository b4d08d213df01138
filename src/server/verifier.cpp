/*
 * Leases one run at a time from the database, writes its bytes to a scratch file, has the matching
 * game program replay it in a child process, and records what came of it. Run loops over Step_,
 * which goes through ReplayWithGame to Spawn, ReadAll, Reap and ParseVerifyLine. The child's
 * output must be read to its end before the child is reaped, and a started child is either reaped
 * or killed. Outcomes fall into two groups: those with a verdict, which are recorded, and those
 * without, whose job is released. Waits on a replay watch both a deadline and the stop flag while
 * output is still coming.
 */
#include "server/verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/json_log.h"
#include "server/run_header.h"
#include "server/time_util.h"

namespace zo::server {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

/// The most a child may print before it is taken for broken: its verdict is one short line.
constexpr std::size_t kMaxOutput = 64 * 1024;

/// A child process started with a fixed argument list and environment, its standard output a
/// pipe, its standard input and error /dev/null.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

// On success the caller owns both the process and the pipe's read end: it must close `out` and end
// with Reap or Kill, or a descriptor and a zombie are left behind. On failure nothing stays open
// and `error` is set.
std::optional<Child> Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                           const std::filesystem::path& folder, std::string* error) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 puts on descriptor 1
    // loses the flag, so only standard output survives the exec.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::string("no pipe: ") + std::strerror(errno);
        return std::nullopt;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, fds[1], 1);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    // With an empty folder the child keeps the worker's working directory, as AskBuildId does.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that a stop reaches whatever it starts, and the default signals.
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    // Ignored signals and the signal mask pass through an exec. The worker's main ignores SIGPIPE
    // and blocks SIGTERM and SIGINT, so without these two resets the child would start that way
    // too.
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Group 0 means a new group whose id is the child's own pid, which is what lets Kill address
    // the group as -pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    // An attribute set above takes effect only if its flag is named here.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    std::vector<char*> argv, envp;
    // The pointers refer to the strings in `args` and `env`, which outlive the call; the cast is
    // there because posix_spawn takes non-const pointers.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    Child child;
    // posix_spawn returns the error number itself, hence strerror(spawned) below and not errno. It
    // takes args[0] as a path and does not search PATH.
    const int spawned = posix_spawn(&child.pid, argv[0], &files, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    // The parent must drop its copy of the write end, or the pipe would never report an end and
    // ReadAll would wait until its deadline.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        *error = "cannot start " + args[0] + ": " + std::strerror(spawned);
        return std::nullopt;
    }
    child.out = fds[0];
    return child;
}

/// Ends the child and its group at once, and reaps it.
void Kill(const Child& child) {
    kill(-child.pid, SIGKILL);
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
}

/// Reads the child's output until it closes it, `deadline` passes, `stop` is set or it prints too
/// much. Returns 0 on an end, 1 on the deadline, 2 on a stop, 3 on too much output.
int ReadAll(const Child& child, std::string& out, Clock::time_point deadline, const std::atomic<bool>* stop) {
    char buffer[4096];
    for (;;) {
        // The stop flag and the deadline are looked at on every pass, so a child that keeps
        // trickling output cannot hold the worker past its cap.
        if (stop && stop->load()) return 2;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return 1;
        pollfd p{child.out, POLLIN, 0};
        // Waits at most 100 ms at a time, so a stop is noticed within about that long even when
        // the child is silent; the bound also keeps the value within an int.
        const int ready = poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 100)));
        // A failed poll counts as an end of output; the caller then judges the run by its exit
        // status and the text read so far.
        if (ready < 0 && errno != EINTR) return 0;
        if (ready <= 0) continue;
        const ssize_t n = read(child.out, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return 0;
        out.append(buffer, static_cast<std::size_t>(n));
        // The check follows the append, so `out` can hold up to 64 KiB plus one 4096-byte buffer,
        // 69,632 bytes, and no more.
        if (out.size() > kMaxOutput) return 3;
    }
}

/// Waits for the child's end until `deadline`; its status, or nothing (then it was killed).
std::optional<int> Reap(const Child& child, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        // The child is asked before the clock is, so one that has already ended yields its status
        // even if the deadline has passed.
        const pid_t done = waitpid(child.pid, &status, WNOHANG);
        if (done == child.pid) return status;
        if (done < 0 && errno != EINTR) return std::nullopt;
        if (Clock::now() >= deadline) {
            Kill(child);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

/// The environment of a child: nothing of the worker's own but a folder for its scratch files.
std::vector<std::string> ChildEnvironment(const std::filesystem::path& scratch) {
    return {"TMPDIR=" + scratch.string(), "HOME=" + scratch.string(), "PATH=/usr/bin:/bin", "LC_ALL=C"};
}

std::string Printable(std::string_view text, std::size_t most) {
    std::string out;
    for (const char c : text.substr(0, most)) out += c >= ' ' && c <= '~' ? c : '?';
    return out;
}

}  // namespace

std::optional<RunVerdict> ParseVerifyLine(const std::string& output, int status, std::int64_t runScore) {
    // The newline is required: output that was cut off before it is refused even if the text so
    // far is whole JSON.
    const std::size_t end = output.find('\n');
    // One line, and nothing after it.
    if (end == std::string::npos || output.find_first_not_of(" \r\n\t", end) != std::string::npos) return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which the object check below
    // refuses.
    const json line = json::parse(output.substr(0, end), nullptr, /*allow_exceptions=*/false);
    if (!line.is_object()) return std::nullopt;
    const auto verdict = line.find("verdict");
    if (verdict == line.end() || !verdict->is_string()) return std::nullopt;
    const std::optional<RunStatus> kind = ParseRunStatus(verdict->get<std::string>());
    // Pending is a state of a run that has not been checked yet, so a child may not answer with
    // it.
    if (!kind || *kind == RunStatus::Pending) return std::nullopt;
    // The exit status says the same: 0 for an accepted run, 1 otherwise.
    if ((*kind == RunStatus::Accepted) != (status == 0) || (status != 0 && status != 1)) return std::nullopt;
    RunVerdict out;
    out.status = *kind;
    // A missing reason is fine, but one of the wrong type voids the whole line; the text is cut to
    // 300 bytes.
    if (const auto reason = line.find("reason"); reason != line.end()) {
        if (!reason->is_string()) return std::nullopt;
        out.reason = Printable(reason->get<std::string>(), 300);
    }
    // A null bad_frame counts as absent; a negative or fractional one voids the line.
    if (const auto bad = line.find("bad_frame"); bad != line.end() && !bad->is_null()) {
        if (!bad->is_number_integer() || bad->get<std::int64_t>() < 0) return std::nullopt;
        out.firstBadFrame = bad->get<std::int64_t>();
    }
    // An accepted run must be the one reported: the score it claims is the report's.
    if (*kind == RunStatus::Accepted) {
        const auto claimed = line.find("claimed");
        // The order matters: indexing a const object by a missing key is undefined, so contains()
        // has to come first. With a reported score of 5000, a claim of 4999 is refused, and so is
        // 5000.0, which is not an integer in JSON terms.
        if (claimed == line.end() || !claimed->is_object() || !claimed->contains("score") ||
            !(*claimed)["score"].is_number_integer() || (*claimed)["score"].get<std::int64_t>() != runScore)
            return std::nullopt;
    }
    return out;
}

ReplayOutcome ReplayWithGame(const std::filesystem::path& game, const std::filesystem::path& file,
                             std::int64_t runScore, const VerifierSettings& settings, const std::atomic<bool>& stop) {
    // Starts out as Failed, so the paths below that set only `why` send the job back for another
    // try.
    ReplayOutcome outcome;
    std::string error;
    // The run file's folder also serves as the child's working directory, TMPDIR and HOME.
    const std::filesystem::path folder = file.parent_path();
    const std::optional<Child> child =
        Spawn({game.string(), "verify", file.string()}, ChildEnvironment(folder), folder, &error);
    if (!child) {
        outcome.why = error;
        return outcome;
    }
    // The CPU cap: SIGXCPU at the soft limit, SIGKILL at the hard one.
    const rlimit cpu{static_cast<rlim_t>(settings.maxCpuSeconds), static_cast<rlim_t>(settings.maxCpuSeconds) + 2};
    prlimit(child->pid, RLIMIT_CPU, &cpu, nullptr);
    // A crashing child leaves no core file.
    const rlimit core{0, 0};
    prlimit(child->pid, RLIMIT_CORE, &core, nullptr);

    const Clock::time_point deadline = Clock::now() + settings.maxSeconds;
    std::string out;
    const int read = ReadAll(*child, out, deadline, &stop);
    close(child->out);
    // Any result but 0 means that the reading was broken off, so the child may still be running
    // and has to be killed here, not reaped.
    if (read != 0) {
        Kill(*child);
        if (read == 2) {
            outcome.kind = ReplayOutcome::Kind::Stopped;
            outcome.why = "the worker is stopping";
        } else if (read == 1) {
            outcome.kind = ReplayOutcome::Kind::Capped;
            outcome.verdict = {RunStatus::Rejected, std::nullopt,
                               "the replay did not end within " + std::to_string(settings.maxSeconds.count()) + " s"};
        } else {
            outcome.why = "the replay printed more than a verdict";
        }
        return outcome;
    }
    // Closing its output is not yet exiting, so the child gets the rest of its time but at least 2
    // s: with 0.1 s left it gets 2 s, with 50 s left it gets 50 s.
    const std::optional<int> status = Reap(*child, std::max(deadline, Clock::now() + std::chrono::seconds(2)));
    if (!status) {
        outcome.kind = ReplayOutcome::Kind::Capped;
        outcome.verdict = {RunStatus::Rejected, std::nullopt,
                           "the replay did not end within " + std::to_string(settings.maxSeconds.count()) + " s"};
        return outcome;
    }
    if (WIFSIGNALED(*status)) {
        const int signal = WTERMSIG(*status);
        // SIGKILL counts as the cap because the hard limit ends the child with it. The worker's
        // own kills do not reach this point, as those paths have returned above.
        if (signal == SIGXCPU || signal == SIGKILL) {
            outcome.kind = ReplayOutcome::Kind::Capped;
            outcome.verdict = {
                RunStatus::Rejected, std::nullopt,
                "the replay passed its cap of " + std::to_string(settings.maxCpuSeconds) + " s of processor time"};
        } else {
            outcome.why = "the replay ended with signal " + std::to_string(signal);
        }
        return outcome;
    }
    // Reap reports only ended children and the signalled ones are handled above, so this one
    // exited and WEXITSTATUS is valid.
    const std::optional<RunVerdict> verdict = ParseVerifyLine(out, WEXITSTATUS(*status), runScore);
    if (!verdict) {
        outcome.why = "the replay's answer is no verdict (exit status " + std::to_string(WEXITSTATUS(*status)) +
                      "): " + Printable(out, 200);
        return outcome;
    }
    outcome.kind = ReplayOutcome::Kind::Verdict;
    outcome.verdict = *verdict;
    return outcome;
}

// Goes through the same Spawn, ReadAll and Reap as a replay, but without a scratch folder, a stop
// flag or processor limits: the program has 30 s to answer and 5 s more to exit. A trailing line
// end is dropped before the id is checked.
std::optional<std::string> AskBuildId(const std::filesystem::path& game, std::string* error) {
    const std::optional<Child> child =
        Spawn({game.string(), "build-id"}, {"PATH=/usr/bin:/bin", "LC_ALL=C"}, {}, error);
    if (!child) return std::nullopt;
    std::string out;
    const int read = ReadAll(*child, out, Clock::now() + std::chrono::seconds(30), nullptr);
    close(child->out);
    if (read != 0) {
        Kill(*child);
        *error = game.string() + " build-id did not answer";
        return std::nullopt;
    }
    const std::optional<int> status = Reap(*child, Clock::now() + std::chrono::seconds(5));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0 || !IsLowerHex(out, 16)) {
        *error = game.string() + " build-id gave no build id (is it the game's program?)";
        return std::nullopt;
    }
    return out;
}

// ---- Verifier ----

namespace {

DbPool::Options PoolOptions(const VerifierSettings& s) {
    DbPool::Options o;
    o.url = s.databaseUrl;
    o.size = 2;
    return o;
}

// Null means either that no URL was given or that the index could not be made. The worker runs on
// in both cases, and Step_ tests the pointer before it writes a score.
std::unique_ptr<RankIndex> MakeIndex(const VerifierSettings& s) {
    if (s.redisUrl.empty()) return nullptr;
    RankIndex::Options o;
    o.url = s.redisUrl;
    o.connections = 1;
    std::string error;
    std::unique_ptr<RankIndex> index = RankIndex::Make(o, &error);
    if (!index) LogEvent(LogLevel::Error, "rank_index_unusable", {{"reason", error}});
    return index;
}

}  // namespace

// The database pool and the index are built from `_settings`, not from the moved-from parameter,
// so `_settings` must stay declared before them in the class.
Verifier::Verifier(VerifierSettings settings)
    : _settings(std::move(settings)), _db(PoolOptions(_settings)), _rankIndex(MakeIndex(_settings)) {}

Verifier::~Verifier() {
    // The path is empty unless Run made the folder. The error_code overload keeps a failed removal
    // from throwing out of the destructor.
    if (!_scratch.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(_scratch, ec);
    }
}

bool Verifier::Run(const std::atomic<bool>& stop) {
    std::filesystem::path parent = _settings.scratchParent;
    if (parent.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        parent = tmp && *tmp ? tmp : "/tmp";
    }
    // A folder of the worker's own (mkdtemp makes it 0700): no other user reads or swaps its files.
    std::string pattern = (parent / "zeltaorvo-verifier-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards; it
    // must end in six of them.
    if (!mkdtemp(pattern.data())) {
        LogEvent(LogLevel::Error, "cannot_make_folder",
                 {{"folder", parent.string()}, {"reason", std::strerror(errno)}});
        return false;
    }
    _scratch = pattern;
    json builds = json::array();
    for (const auto& [build, game] : _settings.games) builds.push_back(build);
    LogEvent(LogLevel::Info, "verifying", {{"worker", _settings.name}, {"builds", builds}});
    while (!stop.load()) {
        bool worked = false;
        try {
            worked = Step_(stop);
        } catch (const DbError& e) {
            LogEvent(LogLevel::Warning, "database_unavailable", {{"reason", e.what()}});
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            continue;
        }
        // Looked at between jobs and between polls, so the line can come later than 60 s while a
        // long replay runs.
        if (Clock::now() - _lastLog >= std::chrono::seconds(60)) LogThroughput_(false);
        if (worked) continue;
        if (_settings.untilEmpty) break;
        // Asleep in small steps, so that a stop is heard at once.
        const auto wake = Clock::now() + _settings.pollInterval;
        while (!stop.load() && Clock::now() < wake) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    LogThroughput_(true);
    return true;
}

bool Verifier::Step_(const std::atomic<bool>& stop) {
    // The lease outlasts the wall-clock cap by a minute, leaving time to write the file and record
    // the verdict: 120 s gives 180,000 ms. Raising the cap lengthens the lease with it.
    const std::int64_t leaseMs = std::chrono::milliseconds(_settings.maxSeconds).count() + 60'000;
    // The lease is a transaction of its own, finished before the replay starts, so none stays open
    // while the game runs.
    const std::optional<RunJob> job = _db.Transact(
        Isolation::ReadCommitted, [&](DbTransaction& tx) { return LeaseRunJob(tx, _settings.name, NowMs(), leaseMs); });
    if (!job) return false;

    const Clock::time_point started = Clock::now();
    ReplayOutcome outcome;
    const auto game = _settings.games.find(job->build);
    if (game == _settings.games.end()) {
        // Counts as a verdict, so the job is recorded and finished without starting a child.
        outcome.kind = ReplayOutcome::Kind::Verdict;
        outcome.verdict = {RunStatus::Unverifiable, std::nullopt, "no verifier holds the build " + job->build};
    } else {
        // The file's name is the worker's own; the run's bytes are all that comes from outside.
        const std::filesystem::path file =
            _scratch / ("run-" + std::to_string(job->runKey) + "-" + std::to_string(job->attempts) + ".zrun");
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        bool written = fd >= 0;
        // write may take only part of the data, so `at` moves on by what was taken. Empty data
        // skips the loop and leaves an empty file for the game to judge.
        for (std::size_t at = 0; written && at < job->data.size();) {
            const ssize_t n = write(fd, job->data.data() + at, job->data.size() - at);
            if (n < 0 && errno == EINTR) continue;
            written = n > 0;
            if (written) at += static_cast<std::size_t>(n);
        }
        if (fd >= 0) close(fd);
        if (!written) {
            outcome.why = "cannot write " + file.string() + ": " + std::strerror(errno);
        } else {
            outcome = ReplayWithGame(game->second, file, job->score, _settings, stop);
        }
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    if (outcome.kind == ReplayOutcome::Kind::Failed || outcome.kind == ReplayOutcome::Kind::Stopped) {
        // Only a real failure is passed on as a counted attempt; a replay broken off by a stop is
        // not held against the run.
        const bool counted = outcome.kind == ReplayOutcome::Kind::Failed;
        _db.Transact(Isolation::ReadCommitted,
                     [&](DbTransaction& tx) { ReleaseRunJob(tx, job->runKey, _settings.name, counted); });
        LogEvent(counted ? LogLevel::Warning : LogLevel::Info, counted ? "replay_failed" : "job_released",
                 {{"run", job->publicId}, {"attempt", job->attempts}, {"reason", outcome.why}});
        // True after a failure, so Run asks for the next job without sleeping.
        return !stop.load();
    }
    std::optional<KeptScore> kept;
    // Read once, so the recorded verdict, the index entry and the logged queue time share one
    // moment.
    const std::int64_t now = NowMs();
    // The worker's name goes along because the lease may have passed to another worker meanwhile;
    // a false result is logged below as dropped.
    const bool recorded = _db.Transact(Isolation::ReadCommitted, [&](DbTransaction& tx) {
        return RecordVerdict(tx, job->runKey, _settings.name, outcome.verdict, now, &kept);
    });
    // After the commit; a write lost here reaches the index by the servers' catch-up.
    if (kept && _rankIndex) _rankIndex->Apply(kept->leaderboardId, kept->accountId, kept->score, kept->reportedMs, now);
    // Counts each replay that reached a verdict, including one whose result was dropped.
    ++_checked;
    _replaySeconds += seconds;
    json fields = {{"run", job->publicId},
                   {"status", EnumName(outcome.verdict.status)},
                   {"replayMs", std::lround(seconds * 1000)},
                   {"queuedMs", now - job->queuedMs},
                   {"kept", kept.has_value()}};
    if (!outcome.verdict.reason.empty()) fields["reason"] = outcome.verdict.reason;
    if (outcome.verdict.firstBadFrame) fields["badFrame"] = *outcome.verdict.firstBadFrame;
    if (!recorded) fields["dropped"] = "another worker holds the job now";
    LogEvent(LogLevel::Info, "verdict", fields);
    return true;
}

// The rate covers the time since the last line, while the mean covers the worker's whole life. 100
// runs in 61.5 s give 97.6 per minute, rounded to one decimal; 4 replays taking 6.5 s in total
// give a mean of 1625 ms.
void Verifier::LogThroughput_(bool final) {
    const Clock::time_point now = Clock::now();
    const double minutes = std::chrono::duration<double>(now - _lastLog).count() / 60.0;
    const std::int64_t runs = _checked - _checkedAtLastLog;
    LogEvent(LogLevel::Info, final ? "stopped" : "throughput",
             {{"runs", runs},
              {"runsPerMinute", minutes > 0 ? std::round(runs / minutes * 10) / 10 : 0.0},
              {"checked", _checked},
              {"meanReplayMs", _checked > 0 ? std::lround(_replaySeconds / static_cast<double>(_checked) * 1000) : 0}});
    _lastLog = now;
    _checkedAtLastLog = _checked;
}

}  // namespace zo::server
