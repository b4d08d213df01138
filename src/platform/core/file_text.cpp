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
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    int get() const { return _fd; }

private:
    int _fd;
};
}  // namespace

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
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

bool ReadFileText(const std::filesystem::path& path, std::size_t maxBytes, std::string& text, std::string& error) {
    text.clear();
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        error = path.string() + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = path.string() + ": is a folder, not a file";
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
