#pragma once
/// Faults injected into the local ad network, for tests and demos (--ads-faults):
///
///     no-fill          every load fails: the network has no ad to give
///     load-fail        every load fails with a network error
///     show-fail        every show of a loaded video fails
///     latency=FRAMES   every result and event this many frames after its cause
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zo {

struct AdFaults {
    /// Frames between a call and what it leads to when nothing else is said.
    static constexpr std::int32_t kDefaultLatency = 12;

    bool noFill = false;
    bool loadFail = false;
    bool showFail = false;
    std::int32_t latency = kDefaultLatency;

    /// Reads a fault list (see above). On a fault returns nothing with `error` set to one line.
    static std::optional<AdFaults> Parse(std::string_view text, std::string* error);
    /// The list's form, for --help.
    static std::string_view Help();
};

}  // namespace zo
