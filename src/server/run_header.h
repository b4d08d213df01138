#pragma once
/// The header of a posted run file, read cheaply at report time: only the start of the gzip stream
/// is inflated (the verifier replays the whole run later, with its own bounds).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zo::server {

/// The most a posted run may take, compressed.
inline constexpr std::size_t kMaxRunBytes = std::size_t{1} << 20;

struct RunHeader {
    /// The id of the build that played it (16 lower-case hex digits).
    std::string build;
    std::int64_t score = 0;
    /// The player's id, the session's public id and the game's nonce; "-" for a game played
    /// signed out.
    std::string account;
    std::string session;
    std::string nonce;
};

/// The header of the gzip-compressed run text `data`; nothing, with one line in `error`, when the
/// bytes are no gzip stream, the text is no run, or a value the server checks is malformed.
std::optional<RunHeader> ReadRunHeader(std::span<const std::uint8_t> data, std::string* error);

/// Whether `text` is `digits` lower-case hex digits.
bool IsLowerHex(std::string_view text, std::size_t digits);

}  // namespace zo::server
