/*
 * Sends each log message to the console and to every registered sink, through one process-wide
 * state. LogCapture and FileLogSink are such sinks: the first registers itself for its lifetime
 * and collects lines, the second writes to a file and remembers its first failure. Sinks are held
 * as plain pointers, so each must be removed before it is destroyed.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/file_text.h"

namespace zo {

std::string_view EnumName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "Info";
        case LogLevel::Warning:
            return "Warning";
        case LogLevel::Error:
            return "Error";
    }
    return "Info";
}

namespace {
struct LogState {
    std::vector<LogSink*> sinks;
    bool console = true;
};
// Built on first use, so logging works even from the constructors of other static objects.
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

namespace log_detail {
// Replaces "{n}" with args[n]; "{{" and "}}" are literal braces; anything else is copied.
std::string Format(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c == '{') {
            std::size_t j = i + 1;
            std::size_t index = 0;
            bool digits = false;
            while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
                index = index * 10 + static_cast<std::size_t>(pattern[j] - '0');
                digits = true;
                ++j;
            }
            // A placeholder without digits, a closing brace or a matching argument falls through
            // and is copied as it stands.
            if (digits && j < pattern.size() && pattern[j] == '}' && index < args.size()) {
                out += args[index];
                i = j;
                continue;
            }
        }
        out += c;
    }
    return out;
}
}  // namespace log_detail

void Log::AddSink(LogSink* sink) { State().sinks.push_back(sink); }
// Drops every registration of the sink; one that was never added changes nothing.
void Log::RemoveSink(LogSink* sink) {
    auto& s = State().sinks;
    s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}
void Log::SetConsole(bool enabled) { State().console = enabled; }

void Log::Write(LogLevel level, std::string_view message) {
    auto& state = State();
    if (state.console) {
        std::FILE* out = level == LogLevel::Info ? stdout : stderr;
        const char* prefix = level == LogLevel::Info ? "" : (level == LogLevel::Warning ? "warning: " : "error: ");
        std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
    }
    // Sinks run in the order they were added, even with the console off. A sink must not add or
    // remove sinks from its Write, as this loop walks the list itself.
    for (LogSink* sink : state.sinks) sink->Write(level, message);
}

// The console setting is saved before it is changed, for the destructor to restore. Nested
// captures therefore have to end in reverse order.
LogCapture::LogCapture(bool alsoConsole) : _hadConsole(State().console) {
    Log::SetConsole(alsoConsole);
    Log::AddSink(this);
}
LogCapture::~LogCapture() {
    Log::RemoveSink(this);
    Log::SetConsole(_hadConsole);
}
std::vector<std::string> LogCapture::Messages() const {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const auto& l : lines) out.push_back(l.message);
    return out;
}
bool LogCapture::Contains(std::string_view message) const {
    return std::any_of(lines.begin(), lines.end(), [&](const Line& l) { return l.message == message; });
}

// Opening fills _openError while _file is being initialised, so _openError must be declared before
// _file in the class.
FileLogSink::FileLogSink(const std::string& path) : _path(path), _file(OpenFileForWriting(path, "w", _openError)) {
    if (!_file) return;
    _reported = true;  // a failure of the first line is the caller's to report, through Ok()
    Write(LogLevel::Info, "Log " + path);
    // After a good first line this turns reporting back on for later failures.
    _reported = _failure != 0;
}
FileLogSink::~FileLogSink() {
    if (_file) std::fclose(_file);
}
bool FileLogSink::Ok(std::string* error) const {
    if (_file && _failure == 0) return true;
    if (error != nullptr) *error = !_file ? _openError : std::strerror(_failure != 0 ? _failure : EIO);
    return false;
}
void FileLogSink::Write(LogLevel level, std::string_view message) {
    if (!_file) return;
    // Cleared so that an old error code is not taken for the cause of this failure; if none is
    // set, EIO stands in.
    errno = 0;
    const bool written = std::fprintf(_file, "[%s] %.*s\n", std::string(EnumName(level)).c_str(),
                                      static_cast<int>(message.size()), message.data()) >= 0 &&
                         std::fflush(_file) == 0;
    // Only the first failure is kept, and a later success does not clear it, so Ok() stays false.
    if (written || _failure != 0) return;
    _failure = errno != 0 ? errno : EIO;
    if (!_reported) {
        _reported = true;
        // Goes straight to stderr, since Log::Write would call the registered sinks again from
        // inside this one.
        std::fprintf(stderr, "zeltaorvo: the log file %s cannot be written (%s); later lines are lost\n", _path.c_str(),
                     std::strerror(_failure));
    }
}

}  // namespace zo
