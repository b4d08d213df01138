/*
 * Keeps compressed runs as numbered files in one folder, a higher number meaning a later run. No
 * index is held in memory: Numbers reads the folder anew, and KeepData uses that list both to
 * choose the next number and to find the old files to delete.
 */
#include "app/run_store.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace zo {

namespace {
constexpr std::string_view kPrefix = "run-";
constexpr std::string_view kSuffix = ".zrun";
}  // namespace

RunStore::RunStore(const std::filesystem::path& dataDir) : _folder(dataDir / "runs") {}

std::filesystem::path RunStore::PathOf(std::int64_t number) const {
    return _folder / (std::string(kPrefix) + std::to_string(number) + std::string(kSuffix));
}

std::vector<std::int64_t> RunStore::Numbers() const {
    std::vector<std::int64_t> numbers;
    // A folder that does not exist yet sets this error, which ends the loop before its first pass
    // and gives an empty list.
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(_folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
            continue;
        const std::string_view digits(name.data() + kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
        std::int64_t n = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // The digits must be used up entirely: run-12.zrun counts as 12, while run-12a.zrun, zero
        // or an overflowing number is passed over.
        if (result.ec == std::errc() && result.ptr == digits.data() + digits.size() && n > 0) numbers.push_back(n);
    }
    std::sort(numbers.rbegin(), numbers.rend());
    return numbers;
}

std::optional<std::int64_t> RunStore::Keep(const RunFile& run, std::string* error) {
    return KeepData(Gzip(FormatRun(run)), error);
}

std::optional<std::int64_t> RunStore::KeepData(std::string_view data, std::string* error) {
    std::error_code made;
    std::filesystem::create_directories(_folder, made);
    if (made) {
        if (error) *error = "cannot make " + _folder.string() + ": " + made.message();
        return std::nullopt;
    }
    const std::vector<std::int64_t> before = Numbers();
    const std::int64_t number = before.empty() ? 1 : before.front() + 1;
    if (!WriteRunData(PathOf(number), data, error)) return std::nullopt;
    // The newest kRunsKept stay (the one just kept among them).
    for (std::size_t i = kRunsKept - 1; i < before.size(); ++i) {
        // If kRunsKept were 3 with 9, 8, 7 and 6 on disk, the new run would be 10 and the loop,
        // from index 2, would remove 7 and 6. A failed removal does not undo the keep.
        std::error_code ignored;
        std::filesystem::remove(PathOf(before[i]), ignored);
    }
    return number;
}

}  // namespace zo
