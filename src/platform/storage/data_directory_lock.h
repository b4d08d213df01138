#pragma once
/// One running game per data folder.
///
/// Two games on one folder would each keep their own record in memory and write it over the
/// other's. The game holds this lock on the folder for as long as it runs; a second game, and an
/// import (which would be written over by the running game), are refused. The lock is an advisory
/// lock (flock) on a file in the folder, so the kernel releases it when the process ends, however
/// it ends: a killed game leaves no stale lock behind.
#include <filesystem>
#include <optional>
#include <string>

namespace zo {

class DataDirectoryLock {
public:
    /// Name of the lock file inside the data folder (it stays there, empty; only the lock counts).
    static constexpr const char* kFileName = "zeltaorvo.lock";

    /// Takes the lock on `dataDirectory`, creating the folder and the lock file when needed.
    /// Returns nothing, with one line in `error` (when given), when another process holds it or
    /// the file cannot be made.
    static std::optional<DataDirectoryLock> Acquire(const std::filesystem::path& dataDirectory,
                                                    std::string* error = nullptr);

    DataDirectoryLock(DataDirectoryLock&& other) noexcept;
    DataDirectoryLock& operator=(DataDirectoryLock&& other) noexcept;
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;
    /// Releases the lock.
    ~DataDirectoryLock();

private:
    explicit DataDirectoryLock(int fd) : _fd(fd) {}
    int _fd = -1;
};

}  // namespace zo
