#include "platform/core/file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zo {

namespace {
// Closes the descriptor whatever the path out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : _fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    // Copying is barred because two owners would close the same descriptor twice.
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    int get() const { return _fd; }

private:
    int _fd;
};
// Why a file of this type is no file to read or write, or nothing when it is one.
const char* RefusedFileType(mode_t mode) {
    if (S_ISREG(mode) || S_ISCHR(mode)) return nullptr;
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a named pipe (FIFO), not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    if (S_ISBLK(mode)) return "is a block device, not a file";
    return "is not a regular file";
}

// Opens without waiting (a named pipe would wait for its other end in open()), refuses what is no
// file, and turns the waiting back on for what follows. A descriptor, or -1 with `error` set.
int OpenFile(const std::filesystem::path& path, int flags, std::string& error) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A pipe without a reader refuses a writer that will not wait (ENXIO): say what it is.
        struct stat info {};
        const char* refused = ::stat(path.c_str(), &info) == 0 ? RefusedFileType(info.st_mode) : nullptr;
        error = refused ? refused : std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (const char* refused = RefusedFileType(info.st_mode)) {
        error = refused;
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
}  // namespace

std::FILE* OpenFileForWriting(const std::filesystem::path& path, const char* mode, std::string& error) {
    // The type is checked before the file is emptied: a folder or a pipe is left as it is.
    if (!CheckFileForWriting(path, error)) return nullptr;
    const int fd = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, error);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, mode);
    if (!file) {
        error = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

bool CheckFileForWriting(const std::filesystem::path& path, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return true;  // made when written
        error = std::strerror(errno);
        return false;
    }
    if (const char* refused = RefusedFileType(info.st_mode)) {
        error = refused;
        return false;
    }
    return true;
}

std::string VisibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            out += c;
            continue;
        }
        constexpr char kHex[] = "0123456789abcdef";
        out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
    }
    return out;
}

std::string FormatByteCount(std::size_t bytes) {
    // A larger unit is used only when it divides exactly: 1572864 bytes is shown as "1536 KiB",
    // and 1025 as "1025 bytes".
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

bool ReadFileText(const std::filesystem::path& path, std::size_t maxBytes, std::string& text, std::string& error) {
    text.clear();
    std::string why;
    const FileDescriptor file(OpenFile(path, O_RDONLY, why));
    if (file.get() < 0) {
        const bool refused = why.starts_with("is ");
        error = path.string() + ": " + (refused ? why : "cannot be read (" + why + ")");
        return false;
    }
    // One byte past the bound tells a file at the bound from a longer one.
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t room = maxBytes + 1 - text.size();
        const ssize_t got = ::read(file.get(), buffer, std::min(sizeof buffer, room));
        if (got < 0) {
            if (errno == EINTR) continue;
            error = path.string() + ": cannot be read (" + std::strerror(errno) + ")";
            text.clear();
            return false;
        }
        if (got == 0) return true;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > maxBytes) {
            error = path.string() + ": larger than " + FormatByteCount(maxBytes) + ", the most it may hold";
            text.clear();
            return false;
        }
    }
}

}  // namespace zo
