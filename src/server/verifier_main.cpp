// zeltaorvo-verifier: replays the reported runs with the game's own program (server/verifier.h).
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <fstream>
#include <iostream>
#include <thread>

#include "server/json_log.h"
#include "server/migrations.h"
#include "server/verifier.h"

namespace {

using namespace zo::server;

constexpr const char* kUsage = R"(Usage: zeltaorvo-verifier --database-url-file FILE --game PATH [options]

Takes the reported runs' verification jobs from the services' PostgreSQL and replays each with the
game's own program (PATH verify FILE, headless), then records the verdict: an accepted run's score
ranks. A run of a build that no --game holds is recorded as unverifiable.

Options:
  --database-url-file FILE  the database's connection URL, read from FILE (never logged)
  --game PATH               a game program (zeltaorvo); repeatable, one per build to check. Each is
                            asked for its build id (PATH build-id) at the start
  --redis-url-file FILE     the rank index's Redis URL: an accepted score is written to it at once
                            (without it the servers' catch-up brings it within seconds)
  --name NAME               the worker's name in the jobs it holds (default: host and process id)
  --max-seconds N           a replay's wall-clock cap (default 120): past it the run is rejected
  --max-cpu-seconds N       a replay's processor-time cap (default 120)
  --poll-ms N               how often an empty queue is asked again (default 200)
  --scratch-dir DIR         where the worker's private folder of run files is made (default $TMPDIR)
  --db-wait-seconds N       how long to wait for the database at the start (default 30)
  --until-empty             stop once the queue is empty
  --help                    show this text and exit

SIGTERM or SIGINT: the replay under way is stopped and its job given back, and the worker exits 0.
The log is one JSON object per line on standard error.
)";

// Drops trailing spaces and carriage returns, so a file with Windows line ends works. An empty
// first line counts as a failure, even if more lines follow.
bool ReadFirstLine(const std::string& path, std::string& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::getline(in, out);
    while (!out.empty() && (out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return !out.empty();
}

// The whole text must be a number within `low` to `high`: "12s", " 12" and "+12" are refused, as
// is a value too large for 64 bits. `out` may have been changed even when the result is false.
bool ParseCount(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

// Applies the migrations and retries every half second while the database is unavailable. The
// deadline is checked only after a failed try, so 0 seconds still gives one attempt. Any other
// DbError ends the wait at once, since trying again is meant only for a database that is not up
// yet.
bool WaitForSchema(const std::string& url, std::int64_t seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        try {
            ApplyMigrations(url, std::chrono::seconds(2));
            return true;
        } catch (const DbUnavailable& e) {
            if (std::chrono::steady_clock::now() >= deadline) {
                LogEvent(LogLevel::Error, "database_unavailable", {{"reason", e.what()}});
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        } catch (const DbError& e) {
            LogEvent(LogLevel::Error, "migrations_failed", {{"reason", e.what()}});
            return false;
        }
    }
}

}  // namespace

// Exits with 2 for bad options, unreadable URL files or a game that tells no build id, with 1 when
// the schema cannot be brought up or the scratch folder cannot be made, and with 0 otherwise, a
// stop by signal included.
int main(int argc, char** argv) {
    VerifierSettings settings;
    std::string databaseFile, redisFile;
    std::vector<std::string> games;
    std::int64_t dbWait = 30;
    auto fail = [](const std::string& why) {
        std::cerr << "zeltaorvo-verifier: " << why << '\n';
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--until-empty") {
            settings.untilEmpty = true;
            continue;
        }
        if (i + 1 >= argc) return fail(arg + " needs a value (see --help)");
        // Every option left at this point takes a value, so the next argument is consumed before
        // the option is recognised.
        const std::string value = argv[++i];
        std::int64_t n = 0;
        if (arg == "--database-url-file") {
            databaseFile = value;
        } else if (arg == "--redis-url-file") {
            redisFile = value;
        } else if (arg == "--game") {
            games.push_back(value);
        } else if (arg == "--name") {
            settings.name = value;
        } else if (arg == "--scratch-dir") {
            settings.scratchParent = value;
        } else if (arg == "--max-seconds" && ParseCount(value, 1, 3600, n)) {
            settings.maxSeconds = std::chrono::seconds(n);
        } else if (arg == "--max-cpu-seconds" && ParseCount(value, 1, 3600, n)) {
            settings.maxCpuSeconds = static_cast<std::int32_t>(n);
        } else if (arg == "--poll-ms" && ParseCount(value, 10, 60'000, n)) {
            settings.pollInterval = std::chrono::milliseconds(n);
        } else if (arg == "--db-wait-seconds" && ParseCount(value, 0, 3600, n)) {
            dbWait = n;
        } else {
            return fail("unknown option or bad value: " + arg + " " + value + " (see --help)");
        }
    }
    if (databaseFile.empty()) return fail("--database-url-file FILE is required (see --help)");
    if (games.empty()) return fail("at least one --game PATH is required (see --help)");
    if (!ReadFirstLine(databaseFile, settings.databaseUrl))
        return fail("cannot read the database URL file " + databaseFile);
    if (!redisFile.empty() && !ReadFirstLine(redisFile, settings.redisUrl))
        return fail("cannot read the Redis URL file " + redisFile);
    if (settings.name.empty()) {
        char host[256] = {};
        // One byte less than the buffer is offered, so the zeroed last byte ends the string even
        // if a long host name fills the rest.
        gethostname(host, sizeof host - 1);
        settings.name = std::string(host) + ":" + std::to_string(getpid());
    }
    // Done before the signals are blocked, so Ctrl-C still ends the worker here in the usual way.
    // If two programs tell the same build id, the later one on the command line replaces the
    // earlier.
    for (const std::string& game : games) {
        std::string error;
        const std::optional<std::string> build = AskBuildId(game, &error);
        if (!build) return fail(error);
        settings.games[*build] = game;
    }

    // A write to a closed connection then fails with an error the caller can handle, where the
    // default would end the process.
    signal(SIGPIPE, SIG_IGN);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    // Must come before any thread is started: new threads inherit the mask, and sigwait needs
    // these signals blocked in all of them. A stop that arrives during WaitForSchema stays pending
    // until the waiter takes it.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    if (!WaitForSchema(settings.databaseUrl, dbWait)) return 1;

    std::atomic<bool> stop = false;
    std::atomic<bool> finished = false;
    // Signals are taken in an ordinary thread, not in a handler, so logging here is allowed. The
    // waiter only sets `stop`; Run and ReadAll notice it by polling.
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stops, &signal);
        if (finished.load()) return;
        LogEvent(LogLevel::Info, "stopping", {{"signal", signal == SIGTERM ? "SIGTERM" : "SIGINT"}});
        stop = true;
    });
    Verifier verifier(settings);
    const bool ran = verifier.Run(stop);
    // Set before the wake-up below, so that the waiter sees it and returns without logging a stop
    // that nobody asked for.
    finished = true;
    // If Run ended by itself, the waiter is still in sigwait and the join would hang; a SIGTERM
    // sent to that thread releases it. After a real stop the waiter is already on its way out.
    if (!stop.load()) pthread_kill(waiter.native_handle(), SIGTERM);
    // The waiter uses `stop`, `finished` and `stops` by reference, so it has to end before main
    // returns; destroying a thread that is still joinable would also terminate the process.
    waiter.join();
    return ran ? 0 : 1;
}
