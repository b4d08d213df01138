// The settings record's JSON reader: any text either fails cleanly or reads into a record whose
// written text reads back equal and is written again unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_quiet.h"
#include "progress/game_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    fuzz::SilenceLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<GameSettings> settings = GameSettings::TryFromJson(text);
    if (!settings) return 0;

    const std::string written = settings->ToJson();
    const std::optional<GameSettings> back = GameSettings::TryFromJson(written);
    if (!back) fuzz::Fail("a written settings text does not read back");
    if (!(*back == *settings)) fuzz::Fail("a settings text reads back as another record");
    if (back->ToJson() != written) fuzz::Fail("a settings text is not written the same way twice");
    return 0;
}
