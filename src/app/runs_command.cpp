/*
 * Carries out the command line of recorded runs and turns each outcome into an exit status.
 * IsWatchCommand claims the watching forms first, and WatchedRunFile resolves them to a file;
 * RunRunsCommand does the rest. There, build-id and verify are handled before the data folder is
 * looked up, because they need only the assets and a named file, while list and export go through
 * a RunStore. Results go to `out` and complaints to `err`, except that verify prints even an
 * unreadable file as a verdict on `out`.
 */
#include "app/runs_command.h"

#include <fmt/format.h>

#include <charconv>
#include <ostream>

#include "app/run_file.h"
#include "app/run_store.h"
#include "app/run_verify.h"
#include "platform/core/file_text.h"
#include "platform/core/log.h"
#include "platform/storage/data_directory.h"

namespace zo {

namespace {

// Counts 60 frames to a second and drops the rest: 7530 frames are 125 seconds, shown as "2:05".
// Minutes do not roll over into hours, so an hour reads "60:00".
std::string Length(std::int64_t frames) {
    const std::int64_t seconds = frames / 60;
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

}  // namespace

// Looks at the first word only, so a malformed "runs" or "verify" is claimed here too and gets its
// error from RunRunsCommand.
bool IsRunsCommand(const std::vector<std::string>& words) {
    return !words.empty() && (words[0] == "runs" || words[0] == "verify" || words[0] == "build-id") &&
           !IsWatchCommand(words);
}

// The word counts must match exactly: "runs watch" without a number is not a watch command and
// falls to IsRunsCommand.
bool IsWatchCommand(const std::vector<std::string>& words) {
    return (words.size() == 2 && words[0] == "watch") ||
           (words.size() == 3 && words[0] == "runs" && words[1] == "watch");
}

// Call it only when IsWatchCommand holds, since the words are indexed without a check of their
// count. A file named directly is returned untested; a number is returned only if its run exists.
std::optional<std::filesystem::path> WatchedRunFile(const std::vector<std::string>& words,
                                                    const std::filesystem::path& dataDir, std::string* error) {
    if (words[0] == "watch") return std::filesystem::path(words[1]);
    std::filesystem::path folder = dataDir;
    if (folder.empty()) {
        auto resolved = DefaultDataDirectory(error);
        if (!resolved) return std::nullopt;
        folder = *resolved;
    }
    std::int64_t n = 0;
    const std::string& number = words[2];
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), n);
    std::error_code missing;
    // from_chars stops at the first character it cannot use, so the end pointer must be compared:
    // "12x" parses as 12 but stops at the x. "0" and "-3" fail on n < 1, and a number too large
    // for 64 bits sets ec.
    if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size() || n < 1 ||
        !std::filesystem::is_regular_file(RunStore(folder).PathOf(n), missing)) {
        if (error) *error = "there is no run " + VisibleText(number) + " (see runs list)";
        return std::nullopt;
    }
    return RunStore(folder).PathOf(n);
}

int RunRunsCommand(const std::vector<std::string>& words, const std::filesystem::path& dataDir,
                   const std::filesystem::path& assetsDir, std::ostream& out, std::ostream& err) {
    if (words.size() == 1 && words[0] == "build-id") {
        // What a run of this program names as its build, and what a verifier checks it by.
        out << BuildId(assetsDir) << '\n';
        return 0;
    }
    if (words.size() == 2 && words[0] == "verify") {
        // The replay's log would bury the one line of the verdict.
        Log::SetConsole(false);
        std::string error;
        auto run = ReadRunFile(words[1], &error);
        if (!run) {
            // A fresh Verdict is already Rejected with no frames, so the reason is all that needs
            // filling in.
            Verdict refused;
            refused.reason = "the run cannot be read: " + error;
            out << VerdictJson(refused, nullptr) << '\n';
            return 1;
        }
        // The build is left empty, which makes VerifyRun work it out from the assets.
        VerifyOptions options;
        options.assetsDir = assetsDir;
        const Verdict verdict = VerifyRun(*run, options);
        out << VerdictJson(verdict, &*run) << '\n';
        return verdict.kind == Verdict::Kind::Accepted ? 0 : 1;
    }
    std::filesystem::path folder = dataDir;
    if (folder.empty()) {
        std::string error;
        auto resolved = DefaultDataDirectory(&error);
        if (!resolved) {
            err << "zeltaorvo: " << error << '\n';
            return 1;
        }
        folder = *resolved;
    }
    // A folder that is not there holds no runs; one whose path cannot be followed is a fault.
    std::error_code ec;
    if (const auto status = std::filesystem::status(folder, ec); ec && !std::filesystem::exists(status)) {
        err << "zeltaorvo: the data folder " << folder.string() << " cannot be reached: " << ec.message() << '\n';
        return 1;
    }
    const RunStore store(folder);
    if (words.size() == 2 && words[0] == "runs" && words[1] == "list") {
        for (const std::int64_t n : store.Numbers()) {
            std::string error;
            auto run = ReadRunFile(store.PathOf(n), &error, true);
            // An unreadable run takes one line and the listing goes on; the exit status is still
            // 0.
            if (!run) {
                out << n << "  (cannot be read: " << VisibleText(error) << ")\n";
                continue;
            }
            out << fmt::format("{}  {}  score {}  coins {}  waves {}  kills {}  ship {}  {}{}\n", n, run->played,
                               run->result.score, run->result.coins, run->result.waves, run->result.kills, run->ship,
                               Length(run->frames), run->result.over ? "" : "  (left before its end)");
        }
        return 0;
    }
    if (words.size() == 4 && words[0] == "runs" && words[1] == "export") {
        std::int64_t n = 0;
        const std::string& number = words[2];
        const auto parsed = std::from_chars(number.data(), number.data() + number.size(), n);
        // Text that is no positive number is a malformed command, status 2; a proper number
        // without a file is status 1 below.
        if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size() || n < 1) {
            err << "zeltaorvo: runs export needs a run's number (see runs list)\n";
            return 2;
        }
        std::error_code missing;
        if (!std::filesystem::is_regular_file(store.PathOf(n), missing)) {
            err << "zeltaorvo: there is no run " << n << " (see runs list)\n";
            return 1;
        }
        std::error_code copied;
        // Copies the stored file byte for byte, without decoding it, and replaces a file already
        // at the target.
        std::filesystem::copy_file(store.PathOf(n), words[3], std::filesystem::copy_options::overwrite_existing,
                                   copied);
        if (copied) {
            err << "zeltaorvo: cannot write " << words[3] << ": " << copied.message() << '\n';
            return 1;
        }
        return 0;
    }
    err << "zeltaorvo: unknown command (see --help)\n";
    return 2;
}

}  // namespace zo
