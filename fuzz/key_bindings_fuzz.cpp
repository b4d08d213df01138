// The key bindings' JSON reader (the text stored under ZELTA_ORVO_KEY_BINDINGS): any text either
// fails with a reason or reads into bindings of known keys whose written text reads back equal and
// is written again unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_quiet.h"
#include "platform/input/key_bindings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    fuzz::SilenceLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const std::optional<KeyBindings> bindings = KeyBindings::FromJson(text, &why);
    if (!bindings) {
        if (why.empty()) fuzz::Fail("a refused bindings text gives no reason");
        return 0;
    }
    const std::string written = bindings->ToJson();
    const std::optional<KeyBindings> back = KeyBindings::FromJson(written, &why);
    if (!back) fuzz::Fail("written bindings do not read back");
    if (!(*back == *bindings)) fuzz::Fail("written bindings read back as others");
    if (back->ToJson() != written) fuzz::Fail("bindings are not written the same way twice");
    return 0;
}
