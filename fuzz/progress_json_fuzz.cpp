// The progress record's JSON reader: any text either fails cleanly or reads into a record whose
// written text reads back equal and is written again unchanged. The operations run on whatever was
// read, so that extreme totals meet the saturating sums.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_quiet.h"
#include "progress/game_progress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    fuzz::SilenceLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<GameProgress> record = GameProgress::TryFromJson(text);
    if (!record) return 0;

    const std::string written = record->ToJson();
    const std::optional<GameProgress> back = GameProgress::TryFromJson(written);
    if (!back) fuzz::Fail("a written progress text does not read back");
    if (!(*back == *record)) fuzz::Fail("a progress text reads back as another record");
    if (back->ToJson() != written) fuzz::Fail("a progress text is not written the same way twice");

    GameProgress merged;
    merged.MergeWith(*record);
    record->MergeWith(merged);
    record->SetProgress(record->Score(), record->Coins(), record->TotalWaves(), record->EnemiesKilled());
    record->AddCoins(static_cast<std::int32_t>(record->TotalWaves()));
    if (!GameProgress::TryFromJson(record->ToJson())) fuzz::Fail("a changed progress record does not read back");
    return 0;
}
