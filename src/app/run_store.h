#pragma once
/// The player's last runs, kept in the data folder: `runs/run-N.zrun`, numbered from 1 in the
/// order they were played, the newest kRunsKept of them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_file.h"

namespace zo {

inline constexpr std::size_t kRunsKept = 10;

class RunStore {
public:
    /// The store in `dataDir` (its folder is made when the first run is kept).
    explicit RunStore(const std::filesystem::path& dataDir);

    /// Keeps `run` as the newest, then lets the oldest beyond kRunsKept go. Its number, or nothing
    /// with `error` set.
    std::optional<std::int64_t> Keep(const RunFile& run, std::string* error);
    /// The same for a run already compressed (Gzip(FormatRun(run))).
    std::optional<std::int64_t> KeepData(std::string_view data, std::string* error);
    /// The numbers of the kept runs, newest first.
    std::vector<std::int64_t> Numbers() const;
    /// The file of run `number` (which may not exist).
    std::filesystem::path PathOf(std::int64_t number) const;
    const std::filesystem::path& folder() const { return _folder; }

private:
    std::filesystem::path _folder;
};

}  // namespace zo
