#pragma once
/// Faults injected into the local game-services platform, for tests and demos (--services-faults).
///
///     sign-in=network-error|internal-error|developer-error|cancelled|failed|sign-in-required|
///             not-authenticated
///     open=fail|timeout|auth-error|bad-input      (the same for commit)
///     read=fail|timeout|auth-error|bad-input|corrupt|empty
///     score=fail  achievement=fail
///     latency=FRAMES            every result this many frames after its request
///     OP-latency=FRAMES         one operation's (sign-in-latency=120, open-latency=10, ...)
///
/// "fail" is an internal error; "corrupt" answers a read with bytes that are no record; "empty"
/// answers it as if nothing was ever saved.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/game_services_types.h"

namespace zo {

enum class ServicesOperation : std::uint8_t { SignIn, Open, Read, Commit, Score, Achievement };
inline constexpr std::size_t kServicesOperationCount = 6;
/// The operation's word in a fault list ("sign-in", "open", ...).
std::string_view EnumName(ServicesOperation operation);

struct ServicesFaults {
    /// Frames between a request and its result when nothing else is said.
    static constexpr std::int32_t kDefaultLatency = 3;

    std::optional<SignInStatus> signIn;
    std::optional<SavedGameRequestStatus> open, read, commit;
    bool readCorrupt = false;
    bool readEmpty = false;
    bool scoreFails = false;
    bool achievementFails = false;
    std::array<std::int32_t, kServicesOperationCount> latency{kDefaultLatency, kDefaultLatency, kDefaultLatency,
                                                              kDefaultLatency, kDefaultLatency, kDefaultLatency};

    std::int32_t LatencyOf(ServicesOperation op) const { return latency[static_cast<std::size_t>(op)]; }

    /// Reads a fault list (see above). On a fault returns nothing with `error` set to one line.
    static std::optional<ServicesFaults> Parse(std::string_view text, std::string* error);
    /// The list's form, for --help: lines that begin with `indent` and end with a newline.
    static std::string Help(std::string_view indent);
};

}  // namespace zo
