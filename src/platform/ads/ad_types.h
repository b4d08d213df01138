#pragma once
/// The small value types of the ad-network client: banner sizes and positions, requests, the
/// initialisation status, rewards and the data of the events. Each has a text form for the log.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zo {

/// Where a banner is anchored on the screen (inside its safe area).
enum class AdPosition : std::int32_t { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
inline constexpr std::string_view kAdPositionNames[] = {"Top",        "Bottom",      "TopLeft", "TopRight",
                                                        "BottomLeft", "BottomRight", "Center"};
std::string_view EnumName(AdPosition position);

/// A banner's size in density-independent units: the network scales it to the screen.
struct AdSize {
    std::int32_t width = 320;
    std::int32_t height = 50;
    /// The network's standard banner, 320 x 50.
    static constexpr AdSize Banner() { return {320, 50}; }
    bool operator==(const AdSize&) const = default;
};

/// What a load asks the network for. The game sends only default requests: no keywords, no test
/// devices, no other options.
struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::string> testDevices;
    bool IsDefault() const { return keywords.empty() && testDevices.empty(); }
};

/// The state of one ad source (adapter) after initialisation.
struct AdapterStatus {
    std::string name;
    bool ready = false;
    /// What the source says about itself ("4 house ads").
    std::string description;
    bool operator==(const AdapterStatus&) const = default;
};

/// What initialisation reports once it has completed: the state of every ad source.
struct InitializationStatus {
    std::vector<AdapterStatus> adapters;
    /// "InitializationStatus {LocalAdNetwork: Ready, 4 house ads}".
    std::string ToString() const;
};

/// A failure, for the failed-to-load and failed-to-show events.
struct AdErrorEventArgs {
    std::string Message;
};

/// The data of the events that carry none.
struct AdEventArgs {};

/// What the player earned by watching a rewarded video.
struct Reward {
    std::string Type;
    double Amount = 0.0;
};

}  // namespace zo
