/*
 * Keeps one token in a file, checks its form on reading and swaps it in by rename on writing.
 * Reading returns nothing both when no token is stored and when the file cannot be read; only the
 * second sets the error text. Writing and removing call PersistWrittenFiles when they succeed.
 */
#include "platform/services/remote/session_token.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/storage/persistence.h"

namespace zo {

namespace {

// Appends the text of errno, so it must run before another call, such as close, can change it.
void SetError(std::string* error, const std::filesystem::path& path, std::string_view what) {
    if (error) *error = "the session file " + path.string() + " " + std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

bool IsSessionToken(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<std::string> SessionTokenFile::Read(std::string* error) const {
    const int fd = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT) SetError(error, _path, "cannot be read");
        return std::nullopt;
    }
    char buffer[128];
    std::string text;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetError(error, _path, "cannot be read");
            ::close(fd);
            return std::nullopt;
        }
        // Stops once more than 256 characters are held; full reads of 128 get there at 384.
        if (n == 0 || text.size() > 256) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!IsSessionToken(text)) return std::nullopt;
    return text;
}

bool SessionTokenFile::Write(const std::string& token, std::string* error) const {
    const std::filesystem::path temporary = _path.string() + ".new";
    ::unlink(temporary.c_str());
    // O_EXCL insists on creating the file, hence the unlink above of a leftover from an
    // interrupted write.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        SetError(error, temporary, "cannot be written");
        return false;
    }
    // The mode of a new file is masked by the umask, which may only take rights away: 0600 stays.
    const std::string text = token + "\n";
    // fsync comes before the rename so that the final name does not appear before its contents are
    // on disk.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    if (!ok) SetError(error, temporary, "cannot be written");
    // close stands first in the condition so that the descriptor is released even after a failed
    // write.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temporary.c_str(), _path.c_str()) != 0) {
        SetError(error, _path, "cannot be replaced");
        ok = false;
    }
    if (!ok) ::unlink(temporary.c_str());
    if (ok) PersistWrittenFiles();
    return ok;
}

bool SessionTokenFile::Remove(std::string* error) const {
    // A file already gone counts as removed.
    if (::unlink(_path.c_str()) != 0 && errno != ENOENT) {
        SetError(error, _path, "cannot be removed");
        return false;
    }
    PersistWrittenFiles();
    return true;
}

}  // namespace zo
