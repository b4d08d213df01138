#pragma once
/// The records' command line: players back up and restore their progress and settings.
///
///     zeltaorvo [--data-dir DIR] progress export        prints the progress record's JSON text
///     zeltaorvo [--data-dir DIR] progress import FILE   stores FILE's record and prints its text
///     zeltaorvo [--data-dir DIR] settings export
///     zeltaorvo [--data-dir DIR] settings import FILE
///
/// Export prints the record as the game reads it at start-up: a new record's text when nothing is
/// stored. Import reads FILE with the record's reader; only a valid record is stored (with the
/// record's SaveToDisk), and anything else leaves the store untouched.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace zo {

/// Whether `words` (what follows the options on the command line) is a records command: its first
/// word is "progress" or "settings".
bool IsRecordsCommand(const std::vector<std::string>& words);

/// Runs a records command on the key-value store in `dataDir` (empty: the default data directory).
/// The record's text goes to `out` with a newline; faults go to `err` as one line each, as do the
/// warnings the game logs on the way (an unreadable stored record, for instance). The game's
/// ordinary log lines are not shown. Returns the exit code: 0 done, 1 a file or store fault (an
/// unreadable FILE, a FILE that is not a valid record, a store that cannot be opened or written),
/// 2 a command that is not one of the four above.
int RunRecordsCommand(const std::vector<std::string>& words, const std::filesystem::path& dataDir, std::ostream& out,
                      std::ostream& err);

}  // namespace zo
