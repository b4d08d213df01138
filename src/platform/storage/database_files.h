#pragma once
/// What the SQLite stores of the data folder (the key-value store, the services store) share about
/// their files: setting a damaged one aside, and reading one in a folder that may not be written.
#include <filesystem>
#include <optional>
#include <string>

namespace zo {

/// Renames a damaged database (and its -wal, -shm and -journal companions) to the first free
/// "<file>.damaged", "<file>.damaged.2", ... so that nothing in it is lost when a fresh one takes its
/// place. Returns the new path, or nothing with `error` set to one line. A file that another
/// process moved aside first is no error: the path it would have had is returned.
std::optional<std::filesystem::path> KeepAsideDamagedDatabase(const std::filesystem::path& file, std::string& error);

/// The file as an SQLite URI that opens it immutable: read without the shared-memory file that a
/// reader would otherwise have to create beside it (impossible in a folder it may not write).
std::string ImmutableDatabaseUri(const std::filesystem::path& file);

}  // namespace zo
