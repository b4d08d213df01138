#pragma once
/// Checks a run by playing it again: the game is built as the run's first frame found it (its
/// scene's seed, ship, control mode, keys, screen and clocks), the run's input is played into it
/// headless with nothing drawn and no sound, and a run recorder (app/run_recorder.h) measures the
/// replay as it measured the game. The run is accepted when every check and the result agree; the
/// first frame where they part is kept.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/run_file.h"

namespace zo {

/// The id of this program's build: a hash of its version, its code (ZO_CODE_HASH) and every file
/// of the game's data in `assetsDir`, as 16 hexadecimal digits. Runs name it; a run of another
/// build cannot be checked by this one.
std::string BuildId(const std::filesystem::path& assetsDir);

struct VerifyOptions {
    std::filesystem::path assetsDir;
    /// This program's BuildId (worked out from assetsDir when empty).
    std::string build;
    /// The frames a replay may run at most, however long the run says it is.
    std::int64_t maxFrames = kMaxRunFrames;
};

struct Verdict {
    enum class Kind : std::uint8_t { Accepted, Rejected, Unverifiable };
    Kind kind = Kind::Rejected;
    /// Why it is not accepted, in one line.
    std::string reason;
    /// The run's first frame at which the replay went another way.
    std::optional<std::int64_t> badFrame;
    /// What the replay earned, and in how many frames.
    RunResult replayed;
    std::int64_t frames = 0;
    double seconds = 0.0;  ///< the replay's own time on this machine
};

/// "accepted", "rejected" or "unverifiable".
std::string_view VerdictName(Verdict::Kind kind);

/// Replays `run` and compares. Never throws: a run that cannot be replayed is rejected (a build
/// that is not this one's: unverifiable).
Verdict VerifyRun(const RunFile& run, const VerifyOptions& options);

/// The verdict as one line of JSON: {"verdict":..,"reason":..,"bad_frame":..,"score":..,...}.
std::string VerdictJson(const Verdict& verdict, const RunFile* run);

}  // namespace zo
