#pragma once
/// The game as one object: the engine world with its systems, the player's records, the outside
/// platforms' clients, the sound and the game manager, built in the one order the game needs, and
/// one frame of it. The program, the end-to-end tests, the interface tests and the benchmarks all
/// run the game through it; what differs between them is only its options.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/platform_clients.h"
#include "app/run_file.h"
#include "platform/storage/data_directory_lock.h"

namespace zo {

class AudioDevice;
class ClipLibrary;
class Display;
class GameServicesClient;
class InputSystem;
class KeyValueStore;
class NoticeOverlay;
class OwnRunsView;
class PhysicsSystem;
class PlatformLayer;
class AdNetworkClient;
class RenderSystem;
class SceneFadeOverlay;
class World;

/// How the runtime draws. Without drawing (the default of GameRuntimeOptions), nothing is drawn
/// and there is no screen to capture.
struct DrawingOptions {
    /// A window (and the gamepads, and the mouse as a finger); false: an offscreen picture of the
    /// headless play field, drawn through the same code.
    bool window = false;
    bool fullscreen = false;
    /// The folder of the two font faces; empty: $ZO_FONT_DIR, else the system's font folders.
    std::string fontDir;
    /// The window's size in window coordinates, or the offscreen picture's in pixels.
    std::int32_t width = 540;
    std::int32_t height = 960;
    /// Offscreen only: draw every n-th frame (a frame that is captured is always drawn).
    std::int64_t drawEvery = 1;
    /// A phone's safe area to simulate: insets in pixels from the left, top, right and bottom.
    std::optional<std::array<float, 4>> safeArea;
    /// Offscreen only: the play field is the whole picture, whatever its shape (a watched run's
    /// field, which must be the one it was played on), instead of the portrait field fitted into it.
    bool fieldFillsPicture = false;
};

/// Where the sound goes.
enum class SoundOutput : std::uint8_t {
    /// No device: sources stay silent (the clips still resolve, so scene data may name them).
    None,
    /// SDL's dummy driver: everything is mixed as on a device, and nothing is heard (headless runs).
    Mixed,
    /// The machine's sound device.
    Device,
};

struct GameRuntimeOptions {
    /// The game's data; empty: DefaultAssetsDir().
    std::string assetsDir;
    /// The seed of the world's random generator (and of the drawing's own).
    std::uint64_t seed = 1;
    /// The folder of the key-value store, made when missing; empty: the default data directory.
    std::filesystem::path dataDir;
    /// The game-services client, and the other outside platforms.
    PlatformOptions platforms;
    SoundOutput sound = SoundOutput::None;
    /// The synthesised clips to share (synthesising them takes a while); empty: the runtime
    /// synthesises its own.
    std::shared_ptr<const ClipLibrary> clips;
    /// Unset: nothing is drawn.
    std::optional<DrawingOptions> drawing;
    /// Makes the physics system: a benchmark's own, which times its phase. Unset: PhysicsSystem.
    std::function<std::unique_ptr<PhysicsSystem>(World&)> physics;
};

class GameRuntime {
public:
    /// Builds everything and configures the game manager. Throws std::runtime_error with one line
    /// (a missing assets folder, a data folder another game uses, a store that cannot be opened or
    /// written, no display, no fonts). A store file that is not a database is kept aside under a
    /// new name (said in a warning) and a fresh store is used.
    explicit GameRuntime(GameRuntimeOptions options);
    /// Shuts the game manager down, then the systems, the world and the sound device.
    ~GameRuntime();
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    /// Builds `scene` now, before the first frame. A game started straight in the endless scene
    /// flies the starter ship unless a ship has been chosen, as a new player would. Throws
    /// std::runtime_error when the assets have no such scene.
    void Start(std::string_view scene);
    /// One frame of the game: World::Step, which runs every phase of it (see world.h).
    void Frame();

    World& world() { return *_world; }
    PhysicsSystem& physics() { return *_physics; }
    InputSystem& input() { return *_input; }
    KeyValueStore& store() { return *_store; }
    GameServicesClient& gameServices() { return *_gameServices; }
    /// Null when the game runs without an ad network.
    AdNetworkClient* ads() { return _ads.get(); }
    /// Null without drawing.
    RenderSystem* render() { return _render.get(); }
    Display* display() { return _display.get(); }
    /// Null with SoundOutput::None.
    AudioDevice* audio() { return _audio.get(); }
    /// What the outside platforms show over the game (drawn only with drawing).
    PlatformLayer& platformLayer() { return *_platformLayer; }
    /// The notices the game shows the player (a save that failed), on the platform layer.
    NoticeOverlay& notice() { return *_notice; }
    /// The id of this build of the game (BuildId of its assets), worked out once.
    const std::string& Build();
    /// Opens "Your runs": the player's last runs kept in the data folder, newest first, with Watch.
    void ShowOwnRuns();
    /// What Watch does (in "Your runs" and on a leaderboard's row): `handler` gets the run and
    /// returns why it cannot be watched, in a player's words, or empty when it starts. Unset, no
    /// run can be watched.
    void SetWatchHandler(std::function<std::string(RunFile run)> handler) { _watch = std::move(handler); }
    /// "Your runs", on the platform layer.
    OwnRunsView& ownRuns() { return *_ownRuns; }
    /// The synthesised clips, for another runtime of the program to share.
    const std::shared_ptr<const ClipLibrary>& clips() const { return _clips; }
    const GameRuntimeOptions& options() const { return _options; }

private:
    GameRuntimeOptions _options;
    std::unique_ptr<AudioDevice> _audio;
    std::shared_ptr<const ClipLibrary> _clips;
    std::int64_t _framesRun = 0;
    std::unique_ptr<PlatformLayer> _platformLayer;  // before the systems that point to it
    std::unique_ptr<NoticeOverlay> _notice;         // on the platform layer
    std::unique_ptr<World> _world;
    std::unique_ptr<PhysicsSystem> _physics;
    std::unique_ptr<Display> _display;
    std::unique_ptr<RenderSystem> _render;
    std::unique_ptr<InputSystem> _input;
    std::optional<DataDirectoryLock> _dataLock;  // one running game per data folder
    std::unique_ptr<KeyValueStore> _store;
    std::unique_ptr<GameServicesClient> _gameServices;
    std::unique_ptr<AdNetworkClient> _ads;
    std::unique_ptr<SceneFadeOverlay> _sceneFade;  // on the platform layer, above the clients' overlays
    std::unique_ptr<OwnRunsView> _ownRuns;         // on the platform layer, above the clients' views
    std::function<std::string(RunFile)> _watch;
    std::string _build;
};

/// The game's data folder found from the program's own place (see DefaultAssetsDirectory); empty when
/// there is none there.
std::string DefaultAssetsDir();

}  // namespace zo
