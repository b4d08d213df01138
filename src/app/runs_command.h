#pragma once
/// The command line of recorded runs:
///
///     zeltaorvo [--data-dir DIR] runs list
///         one line per kept run, newest first: its number, when it was played, what it earned,
///         its ship and its length
///     zeltaorvo [--data-dir DIR] runs export N FILE
///         writes run N (a gzip-compressed text, see docs/scenario.md) to FILE
///     zeltaorvo [--data-dir DIR] runs watch N  |  zeltaorvo watch FILE
///         plays a run back in the window (the game's own program, GameApp), nothing kept
///     zeltaorvo [--assets DIR] verify FILE
///         replays the run in FILE headless and prints one JSON line: the verdict ("accepted",
///         "rejected" or "unverifiable": played by another build), why, the first frame where the
///         replay went another way, and what it claimed and what the replay earned
///
/// Exit status: 0 done (verify: accepted), 1 a run that cannot be read or written (verify: not
/// accepted), 2 a command that is not one of these.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace zo {

/// Whether `words` is one of the commands above (not the watching ones).
bool IsRunsCommand(const std::vector<std::string>& words);
/// Whether `words` asks to watch a run ("watch FILE", "runs watch N"); then WatchedRunFile gives
/// its file, or nothing with one line in `error` (a number that is not a kept run's).
bool IsWatchCommand(const std::vector<std::string>& words);
std::optional<std::filesystem::path> WatchedRunFile(const std::vector<std::string>& words,
                                                    const std::filesystem::path& dataDir, std::string* error);

int RunRunsCommand(const std::vector<std::string>& words, const std::filesystem::path& dataDir,
                   const std::filesystem::path& assetsDir, std::ostream& out, std::ostream& err);

}  // namespace zo
