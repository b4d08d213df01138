#pragma once
/// The command line of recorded runs:
///
///     zeltaorvo [--data-dir DIR] runs list
///         one line per kept run, newest first: its number, when it was played, what it earned,
///         its ship and its length
///     zeltaorvo [--data-dir DIR] runs export N FILE
///         writes run N (a gzip-compressed text, see docs/scenario.md) to FILE
///     zeltaorvo [--assets DIR] verify FILE
///         replays the run in FILE headless and prints one JSON line: the verdict ("accepted",
///         "rejected" or "unverifiable": played by another build), why, the first frame where the
///         replay went another way, and what it claimed and what the replay earned
///
/// Exit status: 0 done (verify: accepted), 1 a run that cannot be read or written (verify: not
/// accepted), 2 a command that is not one of these.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace zo {

bool IsRunsCommand(const std::vector<std::string>& words);

int RunRunsCommand(const std::vector<std::string>& words, const std::filesystem::path& dataDir,
                   const std::filesystem::path& assetsDir, std::ostream& out, std::ostream& err);

}  // namespace zo
