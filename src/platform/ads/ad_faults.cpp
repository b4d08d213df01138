/*
 * Turns a fault list into an AdFaults: ParseFaultList splits the text into entries, and each entry
 * then sets one flag or the latency. The first bad entry ends the parse, so the caller gets a
 * complete set or nothing.
 */
#include "platform/ads/ad_faults.h"

#include <utility>
#include <vector>

#include "platform/core/fault_list.h"

namespace zo {

std::optional<AdFaults> AdFaults::Parse(std::string_view text, std::string* error) {
    std::string why;
    const auto entries = ParseFaultList(text, &why);
    // A null `error` is allowed; the message is then dropped.
    auto fail = [&](std::string message) -> std::optional<AdFaults> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (!entries) return fail(why);
    AdFaults faults;
    for (const FaultEntry& e : *entries) {
        const std::string bad = "bad ads fault '" + e.name + (e.value.empty() ? "" : "=" + e.value) + "': ";
        if (e.name == "latency") {
            const auto frames = ParseLatencyFrames(e.value);
            if (!frames) return fail(bad + "expected whole frames from 0 to 36000");
            faults.latency = *frames;
            continue;
        }
        // Null marks an unknown name; the flag itself is set only after the value check.
        bool* flag = e.name == "no-fill"     ? &faults.noFill
                     : e.name == "load-fail" ? &faults.loadFail
                     : e.name == "show-fail" ? &faults.showFail
                                             : nullptr;
        if (!flag) return fail(bad + "expected no-fill, load-fail, show-fail or latency=FRAMES");
        // A flag is switched on by its name alone: "no-fill=1" is refused, not read as true.
        if (!e.value.empty()) return fail(bad + "takes no value");
        *flag = true;
    }
    return faults;
}

std::string_view AdFaults::Help() { return "no-fill,load-fail,show-fail,latency=FRAMES"; }

}  // namespace zo
