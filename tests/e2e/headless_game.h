#pragma once
/// The game as `zeltaorvo --headless --autopilot` runs it, without drawing or sound: the program's
/// runtime over an assets folder and a data folder, with the autopilot flying. The end-to-end test
/// and the long runs stand on it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "app/game_runtime.h"
#include "gameplay/autopilot.h"
#include "platform/core/world.h"

namespace zo::test {

struct HeadlessGameSettings {
    std::string assetsDir = ZO_ASSETS_DIR;
    /// Where the records are kept; the folder is made when missing.
    std::filesystem::path dataDir;
    std::uint64_t seed = 1;
    /// The outside platforms; by default the game plays signed out.
    PlatformOptions platforms = OfflinePlatforms();
};

class HeadlessGame {
public:
    explicit HeadlessGame(const HeadlessGameSettings& settings);
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    /// Starts in the endless scene with the starter ship, as `zeltaorvo --scene endless_scene`.
    void StartEndlessGame() { _runtime.Start("endless_scene"); }
    /// Starts at the splash scene, as `zeltaorvo` does.
    void StartAtTheSplashScreen() { _runtime.Start("splash_scene"); }
    /// One frame of the program.
    void Frame() { _runtime.Frame(); }
    /// Called, inside the frame, with the name of every scene that is asked for.
    void OnSceneRequest(std::function<void(std::string_view)> listener) {
        world().SetSceneRequestListener(std::move(listener));
    }

    World& world() { return _runtime.world(); }
    GameRuntime& runtime() { return _runtime; }

private:
    GameRuntime _runtime;
    Autopilot _autopilot;
};

}  // namespace zo::test
