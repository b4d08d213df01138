#pragma once
/// The program's wiring for a game without a window, a sound device or drawing: the engine world
/// over an assets folder with every component type, trigger contacts on that folder's layers, the
/// input facility fed by the autopilot, the key-value store in a data folder and the offline
/// game-services client, handed to the game manager as the program hands them. Frame() is one
/// turn of the program's frame loop. The end-to-end test and the long runs stand on it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "gameplay/autopilot.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_system.h"
#include "platform/services/offline_game_services_client.h"
#include "platform/storage/key_value_store.h"

namespace zo::test {

struct HeadlessGameSettings {
    std::string assetsDir = ZO_ASSETS_DIR;
    /// Where the records are kept; the folder is made when missing.
    std::filesystem::path dataDir;
    std::uint64_t seed = 1;
};

class HeadlessGame {
public:
    explicit HeadlessGame(const HeadlessGameSettings& settings);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    /// Starts in the endless scene with the starter ship, as `zeltaorvo --scene endless_scene`.
    void StartEndlessGame();
    /// One frame: the engine step, then the game-services results.
    void Frame();
    /// Called, inside the frame, with the name of every scene that is asked for.
    void OnSceneRequest(std::function<void(std::string_view)> listener) { _onSceneRequest = std::move(listener); }

    World& world() { return _world; }
    PhysicsSystem& physics() { return _physics; }

private:
    World _world;
    PhysicsSystem _physics;
    InputSystem _input;
    Autopilot _autopilot;
    std::optional<KeyValueStore> _store;
    OfflineGameServicesClient _services;
    std::function<void(std::string_view)> _onSceneRequest;
};

}  // namespace zo::test
