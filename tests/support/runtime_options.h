#pragma once
/// The options of a test's game runtime: the built-in assets, a fresh data folder, the shared
/// synthesised clips and the offline platform clients (the game plays signed out), without drawing.
/// Header-only: tests that include it link the app.
#include <cstdint>
#include <filesystem>

#include "app/game_runtime.h"
#include "support/shared_clips.h"

namespace zo::test {

inline GameRuntimeOptions OfflineRuntimeOptions(const std::filesystem::path& dataDir, std::uint64_t seed) {
    GameRuntimeOptions options;
    options.assetsDir = ZO_ASSETS_DIR;
    options.seed = seed;
    options.dataDir = dataDir;
    options.clips = SharedClips();
    options.platforms = OfflinePlatforms();
    return options;
}

}  // namespace zo::test
