#pragma once
/// The server's log: one JSON object per line on standard error, with the time (UTC), a level and
/// an event name. Callers never put a token, a link code or the database URL in a field.
#include <nlohmann/json.hpp>
#include <string_view>

namespace zo::server {

enum class LogLevel { Info, Warning, Error };

void LogEvent(LogLevel level, std::string_view event, nlohmann::json fields = nlohmann::json::object());

}  // namespace zo::server
