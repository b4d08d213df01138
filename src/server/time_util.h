#pragma once
/// The server's clock and the leaderboards' time spans, in UTC.
#include <cstdint>
#include <optional>
#include <string_view>

namespace zo::server {

/// Milliseconds since the Unix epoch.
std::int64_t NowMs();

/// A leaderboard's time span: all time, this week (since Monday 00:00 UTC), today (since 00:00 UTC).
enum class Span { All, Week, Day };
std::optional<Span> ParseSpan(std::string_view text);

/// The first millisecond of the span that holds `nowMs` (0 for all time).
std::int64_t SpanStartMs(Span span, std::int64_t nowMs);

}  // namespace zo::server
