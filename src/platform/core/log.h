#pragma once
/// The platform log: three levels, "{0}" "{1}" placeholders filled in order with the text forms
/// of the arguments, and pluggable sinks (console, file, in-memory capture for tests).
///
/// Text forms: integers in plain decimal, floats in their shortest round-trip form, booleans
/// "True"/"False", enumerators through an ADL-found `EnumName(e)`, objects through their
/// `ToString()` member, strings as they are.
///
/// A call with no arguments logs its text unchanged: a message built by appending outside text
/// ("FromJson: " + text) is never read as a format string.
#include <fmt/format.h>

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zo {

enum class LogLevel : std::uint8_t { Info, Warning, Error };
std::string_view EnumName(LogLevel level);

/// Receives every logged line. Implementations must not log themselves.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

namespace log_detail {
template <class T>
concept HasToString = requires(const T& t) {
    { t.ToString() } -> std::convertible_to<std::string>;
};
template <class T>
concept HasEnumName = std::is_enum_v<T> && requires(T t) {
    { EnumName(t) } -> std::convertible_to<std::string_view>;
};

template <class T>
std::string Text(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return value ? "True" : "False";
    else if constexpr (HasEnumName<U>)
        return std::string(EnumName(value));
    else if constexpr (HasToString<U>)
        return value.ToString();
    else if constexpr (std::is_convertible_v<const U&, std::string_view>)
        return std::string(std::string_view(value));
    else if constexpr (std::is_same_v<U, char>)
        return std::string(1, value);
    else if constexpr (std::is_arithmetic_v<U>)
        return fmt::format("{}", value);
    else
        static_assert(sizeof(U) == 0, "no log text form for this type");
}
std::string Format(std::string_view pattern, const std::vector<std::string>& args);
}  // namespace log_detail

/// The log. Static facade over the installed sinks; with no sink installed lines go to stderr.
class Log {
public:
    template <class... A>
    static void Info(std::string_view pattern, const A&... args) {
        Emit(LogLevel::Info, pattern, args...);
    }
    template <class... A>
    static void Warning(std::string_view pattern, const A&... args) {
        Emit(LogLevel::Warning, pattern, args...);
    }
    template <class... A>
    static void Error(std::string_view pattern, const A&... args) {
        Emit(LogLevel::Error, pattern, args...);
    }

    /// Adds a sink; the log does not own it (the caller keeps it alive until RemoveSink).
    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);
    /// Whether lines also go to the console when other sinks are installed (default true).
    static void SetConsole(bool enabled);
    static void Write(LogLevel level, std::string_view message);

private:
    template <class... A>
    static void Emit(LogLevel level, std::string_view pattern, const A&... args) {
        if constexpr (sizeof...(A) == 0)
            Write(level, pattern);
        else
            Write(level, log_detail::Format(pattern, {log_detail::Text(args)...}));
    }
};

/// Keeps every line in memory; installed for its lifetime. For tests.
class LogCapture : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string message;
    };
    explicit LogCapture(bool alsoConsole = false);
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    void Write(LogLevel level, std::string_view message) override { lines.push_back({level, std::string(message)}); }
    /// The messages only, in order.
    std::vector<std::string> Messages() const;
    bool Contains(std::string_view message) const;
    void Clear() { lines.clear(); }
    std::vector<Line> lines;

private:
    bool _hadConsole;
};

/// Appends every line to a file, one per line, prefixed with its level.
class FileLogSink : public LogSink {
public:
    /// Opens (truncates) the file and writes its first line; `Ok()` tells whether both worked.
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;
    /// Whether the file is open and takes what is written; otherwise `error` (when given) says why.
    bool Ok(std::string* error = nullptr) const;
    /// Appends the line. The first line the file does not take (a full disk) is reported once on
    /// the standard error stream, so that a lost log never goes unnoticed.
    void Write(LogLevel level, std::string_view message) override;

private:
    std::string _path;
    std::string _openError;  // why the file could not be opened
    std::FILE* _file;
    int _failure = 0;  // errno of the first failed write, 0 while every write worked
    bool _reported = false;
};

}  // namespace zo
