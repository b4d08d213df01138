/*
 * Builds each log entry as a JSON object, turns it into one line of text and writes that to
 * standard error under a process-wide mutex, so that lines from different threads do not mix.
 */
#include "server/json_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace zo::server {

namespace {

std::string UtcTimestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The part of the second that gmtime_r drops: 1700000000123 ms since the epoch leaves 123,
    // printed as ".123Z".
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
    return text;
}

}  // namespace

void LogEvent(LogLevel level, std::string_view event, nlohmann::json fields) {
    static std::mutex mutex;
    nlohmann::json line = {{"ts", UtcTimestamp()},
                           {"level", level == LogLevel::Info      ? "info"
                                     : level == LogLevel::Warning ? "warning"
                                                                  : "error"},
                           {"event", event}};
    // A field named "ts", "level" or "event" replaces the standard value; anything but an object
    // is ignored.
    if (fields.is_object()) line.update(fields);
    // Bytes that are not UTF-8 (a path sent by a client) become U+FFFD instead of an exception.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    // Flushed at once, so the line is out before the call returns.
    std::fflush(stderr);
}

}  // namespace zo::server
