/*
 * Reads the system clock in milliseconds and turns a span's name and a moment into the UTC
 * millisecond at which that span begins.
 */
#include "server/time_util.h"

#include <chrono>

namespace zo::server {

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<Span> ParseSpan(std::string_view text) {
    if (text == "all") return Span::All;
    if (text == "week") return Span::Week;
    if (text == "day") return Span::Day;
    return std::nullopt;
}

std::int64_t SpanStartMs(Span span, std::int64_t nowMs) {
    if (span == Span::All) return 0;
    using namespace std::chrono;
    const sys_days day = floor<days>(sys_time<milliseconds>(milliseconds(nowMs)));
    // Weekday subtraction wraps to 0 to 6 days: a Monday goes back 0, a Wednesday 2 and a Sunday
    // 6.
    const sys_days start =
        span == Span::Day ? day : day - (weekday(day) - Monday);  // weekday difference counts back to Monday
    return duration_cast<milliseconds>(start.time_since_epoch()).count();
}

}  // namespace zo::server
