#include "app/game_app.h"

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "app/component_registry.h"
#include "app/run_stats.h"
#include "audio/audio_components.h"
#include "combat/combat_components.h"
#include "gameplay/autopilot.h"
#include "gameplay/gameplay_components.h"
#include "input/input_components.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_library.h"
#include "platform/core/core_components.h"
#include "platform/core/haptics.h"
#include "platform/core/log.h"
#include "platform/core/scene_data.h"
#include "platform/core/world.h"
#include "platform/input/input_components.h"
#include "platform/input/input_recorder.h"
#include "platform/input/input_system.h"
#include "platform/input/scenario.h"
#include "platform/physics/physics_system.h"
#include "platform/render/display.h"
#include "platform/render/particle_system.h"
#include "platform/render/png_codec.h"
#include "platform/render/render_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/services/offline_game_services_client.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/key_value_store.h"
#include "platform/widgets/canvas_drawer.h"
#include "platform/widgets/platform_layer.h"
#include "platform/widgets/widget_components.h"
#include "services/game_manager.h"
#include "services/service_ids.h"
#include "ui/application_quit.h"
#include "ui/scene_loader_controller.h"
#include "ui/screen_components.h"
#include "ui/ui_components.h"

namespace zo {

std::string DefaultAssetsDir() {
    // Installed next to the binary, else the source tree's folder compiled in.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = exe.parent_path() / "assets";
        if (std::filesystem::exists(beside / "layers.json")) return beside.string();
    }
    return ZO_ASSETS_DIR;
}

struct GameApp::State {
    Options options;
    std::unique_ptr<FileLogSink> logFile;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<ClipLibrary> clips;
    /// What the platforms show over the game (declared before the systems that point to it).
    PlatformLayer platformLayer;
    std::unique_ptr<World> world;
    std::unique_ptr<PhysicsSystem> physics;
    std::unique_ptr<Display> display;
    std::unique_ptr<RenderSystem> render;
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<ScenarioPlayer> scenario;
    std::unique_ptr<Autopilot> autopilot;
    std::unique_ptr<InputRecorder> recorder;
    std::optional<KeyValueStore> store;
    std::unique_ptr<GameServicesClient> services;
    std::unique_ptr<RunStats> stats;
    bool stopRequested = false;
    std::int32_t screenshotsWritten = 0;

    /// Writes the picture of the frame just drawn (asked for with RequestCapture before the frame).
    void Screenshot(const std::string& name) {
        if (!render) return;
        auto picture = render->TakeCapture();
        if (!picture) picture = render->Capture();
        std::filesystem::create_directories(options.screenshotDir);
        const std::string path = (std::filesystem::path(options.screenshotDir) / (name + ".png")).string();
        std::string error;
        if (WritePng(path, *picture, &error)) {
            Log::Info("Screenshot {0}", path);
            ++screenshotsWritten;
        } else {
            Log::Warning("Cannot write the screenshot {0}: {1}", path, error);
        }
    }
    bool focused = true;
    bool minimised = false;
    /// Reads the window's events; false once the player closed the window. While the window is
    /// minimised it sleeps in the event queue, using no CPU.
    bool PumpEvents() {
        SDL_Event event;
        for (;;) {
            const bool got = minimised ? SDL_WaitEvent(&event) == 1 : SDL_PollEvent(&event) == 1;
            if (!got) return true;
            if (event.type == SDL_QUIT) return false;
            if (display) display->HandleEvent(event);
            if (input) input->HandleEvent(event);
            if (event.type == SDL_WINDOWEVENT) OnWindowEvent(event.window.event);
        }
    }
    void OnWindowEvent(std::uint8_t what) {
        switch (what) {
            case SDL_WINDOWEVENT_MINIMIZED:
                minimised = true;
                SetFocus(false);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                SetFocus(false);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                minimised = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                minimised = false;
                SetFocus(true);
                break;
            default:
                break;
        }
    }
    void SetFocus(bool hasFocus) {
        if (focused == hasFocus) return;
        focused = hasFocus;
        // The game pauses itself (its pause dialog opens); the sound stops until the player is back.
        if (audio) audio->SetPaused(!hasFocus);
        world->SendApplicationFocus(hasFocus);
    }
};

GameApp::GameApp(Options options) : _state(std::make_unique<State>()) {
    State& s = *_state;
    s.options = std::move(options);
    if (!s.options.logFile.empty()) {
        s.logFile = std::make_unique<FileLogSink>(s.options.logFile);
        if (!s.logFile->ok()) throw std::runtime_error("cannot write the log file " + s.options.logFile);
        Log::AddSink(s.logFile.get());
    }
    if (s.options.quiet) Log::SetConsole(false);
    RegisterAllComponents();
    // Headless runs mix through SDL's dummy driver, so the same sound path runs without a device.
    AudioDeviceOptions audioOptions;
    if (s.options.headless) audioOptions.driver = "dummy";
    s.audio = std::make_unique<AudioDevice>(audioOptions);
    s.clips = std::make_unique<ClipLibrary>(ClipLibrary::Synthesize());
    SetAudioDevice(s.audio.get());
    SetClipLibrary(s.clips.get());
    WorldSettings ws;
    ws.assetsDir = s.options.assetsDir.empty() ? DefaultAssetsDir() : s.options.assetsDir;
    ws.seed = s.options.seed;
    if (!std::filesystem::is_directory(ws.assetsDir)) throw std::runtime_error("no assets folder at " + ws.assetsDir);
    s.world = std::make_unique<World>(ws);
    s.physics = std::make_unique<PhysicsSystem>(*s.world);
    s.physics->LoadLayers(ws.assetsDir + "/layers.json");

    DisplaySettings display;
    display.headless = s.options.headless;
    display.fullscreen = s.options.fullscreen;
    std::string error;
    if (s.options.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    s.display = Display::Create(display, &error);
    if (!s.display) throw std::runtime_error(error);
    s.render = std::make_unique<RenderSystem>(*s.world, *s.display, s.options.seed);
    if (!s.render->OpenFonts(s.options.fontPath, &error)) throw std::runtime_error(error);
    if (s.options.headless) s.render->SetDrawInterval(s.options.drawEvery);
    AddCanvasOverlay(*s.render);
    AddPlatformLayerOverlay(*s.render, s.platformLayer);
    s.input = std::make_unique<InputSystem>(*s.world);
    s.input->SetPlatformLayer(&s.platformLayer);
    Haptics::SetVibrator([this] { _state->input->Vibrate(); });
    if (!s.options.headless && !s.input->EnableDevices(s.display.get(), &error)) Log::Warning("{0}", error);
    if (!s.options.scenario.empty()) {
        auto scenario = LoadScenario(s.options.scenario, &error);
        if (!scenario) throw ScenarioError(error);
        s.scenario = std::make_unique<ScenarioPlayer>(std::move(*scenario));
        s.input->SetSource(s.scenario.get());
    }
    if (s.options.autopilot) {
        s.autopilot = std::make_unique<Autopilot>(*s.world);
        s.autopilot->SetNext(s.scenario.get());
        s.input->SetSource(s.autopilot.get());
    }
    if (!s.options.record.empty()) {
        s.recorder = InputRecorder::Open(s.options.record, &error);
        if (!s.recorder) throw std::runtime_error(error);
        s.input->SetRecorder(s.recorder.get());
    }
    if (!s.options.statsFile.empty()) {
        s.stats = RunStats::Open(s.options.statsFile, s.options.statsEvery, &error);
        if (!s.stats) throw std::runtime_error(error);
    }
    if (s.options.safeArea) {
        const auto& a = *s.options.safeArea;
        s.render->SetSafeAreaInsets(a[0], a[1], a[2], a[3]);
    }
    // The player's records and the online services, before anything asks for the game manager.
    std::filesystem::path dataDir = s.options.dataDir;
    if (dataDir.empty()) {
        auto resolved = DefaultDataDirectory(&error);
        if (!resolved) throw std::runtime_error(error);
        dataDir = *resolved;
    }
    s.store = KeyValueStore::Open(dataDir, &error);
    if (!s.store) throw std::runtime_error(error);
    auto ids = LoadServiceIds(ws.assetsDir, &error);
    if (!ids) throw std::runtime_error(error);
    s.services = std::make_unique<OfflineGameServicesClient>();
    GameManagerLinks links;
    links.Ids = ids->GameServices;
    links.CaptureScreen = [this] { return _state->render ? _state->render->Capture() : Image{}; };
    // Scene changes go behind the loading panel whenever the scene has a live loader.
    links.LoadThroughSceneLoader = LoadThroughSceneLoader;
    GameManager::Configure(*s.world, *s.store, *s.services, std::move(links));

    // The quit confirmation ends the run after its frame, as the window's close button does.
    SetApplicationQuitHandler([this] { _state->stopRequested = true; });
    s.world->SetSceneRequestListener([this](std::string_view scene) {
        if (!_state->options.untilScene.empty() && scene == _state->options.untilScene) {
            Log::Info("Stopping: scene {0} was asked for", scene);
            _state->stopRequested = true;
        }
    });
}

GameApp::~GameApp() {
    SetApplicationQuitHandler({});
    GameManager::Shutdown();
    // The systems hold the world: they go first, then the world (whose audio sources stop
    // before the device closes).
    State& s = *_state;
    s.input.reset();
    s.recorder.reset();
    s.autopilot.reset();
    s.scenario.reset();
    s.render.reset();
    s.physics.reset();
    s.world.reset();
    SetAudioDevice(nullptr);
    SetClipLibrary(nullptr);
    if (_state->logFile) Log::RemoveSink(_state->logFile.get());
}

int GameApp::Run() {
    State& s = *_state;
    World& world = *s.world;
    std::string first = s.options.scene;
    if (first.empty()) {
        for (const char* candidate : {"splash_scene", "main_scene", "endless_scene"})
            if (std::filesystem::exists(world.settings().assetsDir + "/scenes/" + candidate + ".json")) {
                first = candidate;
                break;
            }
    }
    if (first.empty()) throw std::runtime_error("no scene to start with in " + world.settings().assetsDir + "/scenes");
    if (!std::filesystem::exists(world.settings().assetsDir + "/scenes/" + first + ".json"))
        throw std::runtime_error("no scene named " + first);
    // Started straight in a game (--scene endless_scene), the player flies the starter ship, as a
    // new player would; a game started from the main screen has its ship chosen there.
    if (first == "endless_scene" && !GameManager::Instance().SelectedShipInfo())
        GameManager::Instance().SetSelectedShip(world.assets().Get<ShipInfo>(world, "starter_ship"));
    world.LoadSceneNow(first);
    const std::int64_t frameLimit = s.options.frames.value_or(-1);
    // Windowed runs pace the fixed 1/60 s frames against the wall clock; a frame that runs late
    // slows the game down instead of making it jump. Headless runs go as fast as they can.
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
    auto next = Clock::now();
    // --scene-screenshots: each scene the run enters is pictured that many frames after it starts.
    std::string scene = world.activeScene();
    std::int64_t sceneShotFrame = s.options.sceneScreenshotAfter > 0 ? s.options.sceneScreenshotAfter : -1;
    while (!s.stopRequested) {
        if (frameLimit >= 0 && world.time().frameCount >= frameLimit) break;
        if (s.options.seconds && world.time().realtimeSinceStartup + 1e-9 >= *s.options.seconds) break;
        if (!s.PumpEvents()) break;
        const std::int64_t upcoming = world.time().frameCount + 1;
        const bool shoot = s.options.screenshotEvery > 0 && upcoming % s.options.screenshotEvery == 0;
        const bool sceneShot = upcoming == sceneShotFrame;
        if (shoot || sceneShot || (s.scenario && s.scenario->ScreenshotDue(upcoming))) s.render->RequestCapture();
        const auto stepStart = Clock::now();
        world.Step();
        s.services->DeliverResults();
        if (s.stats)
            s.stats->AfterFrame(world, s.render.get(), std::chrono::duration<double>(Clock::now() - stepStart).count());
        if (s.scenario) {
            ScenarioPlayer::Actions actions;
            actions.screenshot = [&](const std::string& name) { s.Screenshot(name); };
            actions.quit = [&] { s.stopRequested = true; };
            s.scenario->AfterFrame(world.time().frameCount, actions);
        }
        if (shoot) s.Screenshot("frame_" + std::to_string(world.time().frameCount));
        if (sceneShot) s.Screenshot(scene + "_" + std::to_string(world.time().frameCount));
        if (world.activeScene() != scene) {
            scene = world.activeScene();
            if (s.options.sceneScreenshotAfter > 0)
                sceneShotFrame = world.time().frameCount + s.options.sceneScreenshotAfter;
        }
        if (!s.options.headless) {
            next += frame;
            const auto now = Clock::now();
            if (next > now)
                std::this_thread::sleep_until(next);
            else
                next = now;
        }
    }
    if (s.stats && !s.stats->Finish(world, s.render.get())) {
        Log::Error("The statistics {0} could not be written completely", s.options.statsFile);
        return 1;
    }
    if (s.recorder && !s.recorder->Finish(world.time().frameCount)) {
        Log::Error("The recording {0} could not be written completely", s.options.record);
        return 1;
    }
    return 0;
}

}  // namespace zo
