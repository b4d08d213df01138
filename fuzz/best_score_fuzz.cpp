// The best-score record (the text stored under ZELTA_ORVO_BEST_SCORE): any text is either no score
// or a score of 0 or more whose decimal digits read back as the same score.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_quiet.h"
#include "progress/best_score_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    fuzz::SilenceLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int64_t> score = ParseBestScore(text);
    if (!score) return 0;
    if (*score < 0) fuzz::Fail("a negative best score was read");
    if (ParseBestScore(std::to_string(*score)) != score) fuzz::Fail("a best score's digits read back as another");
    return 0;
}
