/*
 * Turns banner positions and the initialisation status into text for the log.
 */
#include "platform/ads/ad_types.h"

#include <array>

namespace zo {

std::string_view EnumName(AdPosition position) {
    // A negative value becomes a huge index, so one check catches both ends: 6 gives "Center", 7
    // "Unknown".
    const auto index = static_cast<std::size_t>(position);
    return index < std::size(kAdPositionNames) ? kAdPositionNames[index] : "Unknown";
}

std::string InitializationStatus::ToString() const {
    std::string text = "InitializationStatus {";
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        const AdapterStatus& a = adapters[i];
        if (i > 0) text += "; ";
        text += a.name;
        text += a.ready ? ": Ready" : ": NotReady";
        if (!a.description.empty()) text += ", " + a.description;
    }
    return text + "}";
}

}  // namespace zo
