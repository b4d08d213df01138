// The services' fault list (--services-faults): any text is either refused with one line or read
// into faults whose latencies are counts of frames that no frame count can overflow with.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_quiet.h"
#include "platform/services/local/services_faults.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    fuzz::SilenceLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<ServicesFaults> faults = ServicesFaults::Parse(text, &error);
    if (!faults) {
        if (error.empty() || error.find('\n') != std::string::npos) fuzz::Fail("a refusal is not one line");
        return 0;
    }
    for (std::size_t op = 0; op < kServicesOperationCount; ++op)
        if (faults->LatencyOf(static_cast<ServicesOperation>(op)) < 0) fuzz::Fail("a negative latency was read");
    return 0;
}
