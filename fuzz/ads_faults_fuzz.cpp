// The ad network's fault list (--ads-faults): any text is either refused with one line or read into
// faults with latencies of 0 frames or more.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_quiet.h"
#include "platform/ads/ad_faults.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    fuzz::SilenceLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<AdFaults> faults = AdFaults::Parse(text, &error);
    if (!faults) {
        if (error.empty() || error.find('\n') != std::string::npos) fuzz::Fail("a refusal is not one line");
        return 0;
    }
    if (faults->latency < 0) fuzz::Fail("a negative latency was read");
    return 0;
}
