/*
 * Claims a data folder with an exclusive flock on a file inside it, without waiting for another
 * holder. Acquire hands the locked descriptor to a move-only object that keeps it open for as long
 * as the lock is wanted. A descriptor of -1 marks an object that was moved from and has nothing to
 * release.
 */
#include "platform/storage/data_directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zo {

std::optional<DataDirectoryLock> DataDirectoryLock::Acquire(const std::filesystem::path& dataDirectory,
                                                            std::string* error) {
    auto fail = [&](std::string message) -> std::optional<DataDirectoryLock> {
        if (error != nullptr) *error = std::move(message);
        return std::nullopt;
    };
    std::error_code ec;
    // `ec` is not looked at: if the folder is still missing, the open below fails and supplies the
    // reason.
    std::filesystem::create_directories(dataDirectory, ec);
    const std::filesystem::path path = dataDirectory / kFileName;
    // O_CLOEXEC keeps the descriptor out of programs started with exec, which would otherwise go
    // on holding the lock after the game ends.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot lock the data folder " + dataDirectory.string() + ": " + std::strerror(errno));
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved first because close may change errno.
        const int cause = errno;
        ::close(fd);
        if (cause == EWOULDBLOCK)
            return fail("the data folder " + dataDirectory.string() + " is in use by another running zeltaorvo");
        return fail("cannot lock the data folder " + dataDirectory.string() + ": " + std::strerror(cause));
    }
    return DataDirectoryLock(fd);
}

DataDirectoryLock::DataDirectoryLock(DataDirectoryLock&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}

DataDirectoryLock& DataDirectoryLock::operator=(DataDirectoryLock&& other) noexcept {
    if (this != &other) {
        if (_fd >= 0) ::close(_fd);
        _fd = std::exchange(other._fd, -1);
    }
    return *this;
}

DataDirectoryLock::~DataDirectoryLock() {
    if (_fd >= 0) ::close(_fd);  // closing the last descriptor releases the lock
}

}  // namespace zo
