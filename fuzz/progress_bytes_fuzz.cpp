// The progress record's byte form (the cloud copy): any bytes either fail cleanly or read into a
// record whose bytes read back equal.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_quiet.h"
#include "progress/game_progress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    fuzz::SilenceLog();
    const std::optional<GameProgress> record = GameProgress::TryFromBytes(std::span(data, size));
    if (!record) return 0;

    const std::vector<std::uint8_t> bytes = record->ToBytes();
    const std::optional<GameProgress> back = GameProgress::TryFromBytes(bytes);
    if (!back) fuzz::Fail("written progress bytes do not read back");
    if (!(*back == *record)) fuzz::Fail("progress bytes read back as another record");
    if (back->ToBytes() != bytes) fuzz::Fail("progress bytes are not written the same way twice");
    return 0;
}
