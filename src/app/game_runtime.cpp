#include "app/game_runtime.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "ads/admob_settings.h"
#include "app/component_registry.h"
#include "app/run_store.h"
#include "app/run_verify.h"
#include "app/watch_session.h"
#include "code_hash.h"
#include "platform/ads/ad_network_client.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/clip_library.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_system.h"
#include "platform/render/display.h"
#include "platform/render/render_system.h"
#include "platform/services/game_services_client.h"
#include "platform/services/local/services_overlays.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/key_value_store.h"
#include "platform/widgets/canvas_drawer.h"
#include "platform/widgets/notice_overlay.h"
#include "platform/widgets/platform_layer.h"
#include "platform/widgets/scene_fade_overlay.h"
#include "progress/ship_info.h"
#include "services/game_manager.h"
#include "services/service_ids.h"
#include "ui/scene_loader_controller.h"

namespace zo {

namespace {
/// The splash is seen for at least this long (real seconds from the start) however soon the
/// sign-in answers, and then dissolves into the main screen over kSplashFadeSeconds.
constexpr float kSplashSeconds = 1.6f;
constexpr float kSplashFadeSeconds = 0.5f;
}  // namespace

std::string DefaultAssetsDir() {
#if defined(ZO_ASSETS_DIR)
    // The browser's page holds the data at a fixed place of its own file system.
    return ZO_ASSETS_DIR;
#else
    // Found from the program's own place only: an install's share/zeltaorvo beside its bin/, or
    // an assets folder beside the program (a build tree links the source tree's there).
    return DefaultAssetsDirectory("");
#endif
}

GameRuntime::GameRuntime(GameRuntimeOptions options) : _options(std::move(options)) {
    GameRuntimeOptions& o = _options;
    if (o.assetsDir.empty()) o.assetsDir = DefaultAssetsDir();
    if (o.assetsDir.empty())
        throw std::runtime_error(
            "no game data beside the program (../share/zeltaorvo or assets/); name its folder with --assets");
    std::error_code ec;
    if (!std::filesystem::is_directory(o.assetsDir, ec))
        throw std::runtime_error("no assets folder at " + o.assetsDir + (ec ? ": " + ec.message() : std::string()));
    RegisterAllComponents();
    std::string error;

    // Sound first: the world's audio sources stop before the device closes.
    if (o.sound != SoundOutput::None) {
        AudioDeviceOptions audio;
        if (o.sound == SoundOutput::Mixed) {
            audio.driver = "dummy";
            // Closing, SDL waits two buffers' time (in whole milliseconds) for the sound to drain;
            // nothing is heard here, so a short buffer keeps the exit's wait to 4 ms instead of 43.
            audio.bufferFrames = 128;
        }
        // The first screen is silent: the device opens once the first frame is shown (Frame), or
        // at the first sound before that.
        audio.openLater = true;
        _audio = std::make_unique<AudioDevice>(audio);
    }
    // The clips are made after the first frame (see Frame): the first screen needs none.
    _clips = o.clips ? o.clips : std::make_shared<const ClipLibrary>(ClipLibrary::Prepare());

    _platformLayer = std::make_unique<PlatformLayer>();
    _notice = std::make_unique<NoticeOverlay>();
    _platformLayer->Add(*_notice);
    _world = std::make_unique<World>(WorldSettings{o.assetsDir, o.seed});
    _world->systems().audio = _audio.get();
    _world->systems().clips = _clips.get();
    _physics = o.physics ? o.physics(*_world) : std::make_unique<PhysicsSystem>(*_world);
    _physics->LoadLayers(o.assetsDir + "/layers.json");
    if (o.drawing) {
        const DrawingOptions& d = *o.drawing;
        DisplaySettings display;
        display.headless = !d.window;
        display.fullscreen = d.fullscreen;
        display.width = d.width;
        display.height = d.height;
        if (!d.window && d.fieldFillsPicture) {
            display.aspectWidth = std::max(d.width, 1);
            display.aspectHeight = std::max(d.height, 1);
        }
        // A runtime drawn offscreen beside a window (a watched run) leaves the window's video alone.
        if (!d.window && SDL_WasInit(SDL_INIT_VIDEO) == 0) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        _display = Display::Create(display, &error);
        if (!_display) throw std::runtime_error(error);
        _render = std::make_unique<RenderSystem>(*_world, *_display, o.seed);
        if (!_render->OpenFonts(d.fontDir, &error)) throw std::runtime_error(error);
        if (!d.window) _render->SetDrawInterval(d.drawEvery);
        AddCanvasOverlay(*_render);
        AddPlatformLayerOverlay(*_render, *_platformLayer);
        if (d.safeArea) {
            const auto& a = *d.safeArea;
            _render->SetSafeAreaInsets(a[0], a[1], a[2], a[3]);
        }
    }
    _input = std::make_unique<InputSystem>(*_world);
    _input->SetPlatformLayer(_platformLayer.get());
    if (o.drawing && o.drawing->window && !_input->EnableDevices(_display.get(), &error)) Log::Warning("{0}", error);

    // The player's records and the outside platforms, before anything asks for the game manager.
    if (o.dataDir.empty()) {
        auto resolved = DefaultDataDirectory(&error);
        if (!resolved) throw std::runtime_error(error);
        o.dataDir = *resolved;
    }
    std::error_code ignored;  // the store says so when it cannot open the folder
    std::filesystem::create_directories(o.dataDir, ignored);
    _dataLock = DataDirectoryLock::Acquire(o.dataDir, &error);
    if (!_dataLock) throw std::runtime_error(error);
#if !defined(__EMSCRIPTEN__)
    // The page keeps its data folder in the browser's database: a picture the size of the screen
    // would be carried there for a few milliseconds saved.
    if (_render) _render->KeepBackdrops(BackdropCache(o.dataDir / "cache"), ZO_CODE_HASH);
#endif
    auto store = KeyValueStore::Open(o.dataDir, &error, {.replaceDamaged = true});
    if (!store) throw std::runtime_error(error);
    _store = std::make_unique<KeyValueStore>(std::move(*store));
    // Pads that SDL does not know can be described in the data folder's gamecontrollerdb.txt.
    if (o.drawing && o.drawing->window) {
        const std::string mappings = (o.dataDir / "gamecontrollerdb.txt").string();
        if (const std::int32_t added = _input->AddGamepadMappings(mappings, &error); added > 0)
            Log::Info("Gamepad mappings: {0} from {1}", added, mappings);
        else if (added < 0)
            Log::Warning("{0}", error);
    }
    auto ids = LoadServiceIds(o.assetsDir, &error);
    if (!ids) throw std::runtime_error(error);
    const std::filesystem::path assetsDir = o.assetsDir;
    const PlatformContext platforms{*_world,
                                    _world->platformQueue(),
                                    *_platformLayer,
                                    o.dataDir,
                                    assetsDir,
                                    ids->GameServices,
                                    [notice = _notice.get()](std::string_view title, std::string_view detail) {
                                        notice->Show(std::string(title), std::string(detail));
                                    }};
    _gameServices = MakeGameServicesClient(o.platforms, platforms);
    AdmobSettings::Configure(ids->Ads, o.platforms.adsTestMode);
    _ads = MakeAdNetworkClient(o.platforms, platforms);
    _world->systems().ads = _ads.get();

    GameManagerLinks links;
    links.Ids = ids->GameServices;
    if (_render) links.CaptureScreen = [render = _render.get()] { return render->Capture(); };
    // Scene changes go behind the loading panel whenever the scene has a live loader.
    links.LoadThroughSceneLoader = LoadThroughSceneLoader;
    links.ShowNotice = [notice = _notice.get()](std::string_view title, std::string_view detail) {
        notice->Show(std::string(title), std::string(detail));
    };
    links.ShowOwnRuns = [this] { ShowOwnRuns(); };
    _ownRuns = std::make_unique<OwnRunsView>();
    _platformLayer->Add(*_ownRuns);
    RunHooks hooks;
    hooks.showOwnRuns = [this] { ShowOwnRuns(); };
    hooks.watchRun = [this](std::string_view bytes) {
        if (!_watch) return std::string("runs cannot be watched here");
        std::string why;
        auto run = ReadRunForWatching(bytes, Build(), &why);
        return run ? _watch(std::move(*run)) : why;
    };
    _gameServices->SetRunHooks(std::move(hooks));
    GameManager::Configure(*_world, *_store, *_gameServices, std::move(links));
    // On top of the layer, so that a change of scene dissolves everything drawn before it (an ad
    // banner added later included).
    _sceneFade = std::make_unique<SceneFadeOverlay>(*_world);
    _platformLayer->AddOnTop(*_sceneFade);
}

GameRuntime::~GameRuntime() {
    GameManager::Shutdown();
    // The fade's picture belongs to the display's renderer.
    _platformLayer->Remove(*_sceneFade);
    _sceneFade.reset();
    _platformLayer->Remove(*_ownRuns);
    // The systems hold the world: they go first, then the world (whose audio sources stop before
    // the device closes), then the clients the world's queue posted for.
    _input.reset();
    _render.reset();
    _physics.reset();
    _world.reset();
    _gameServices.reset();
    _ads.reset();
    _platformLayer.reset();
    _notice.reset();
    _display.reset();
    _audio.reset();
}

void GameRuntime::Start(std::string_view scene) {
    const std::string name(scene);
    std::error_code ec;
    if (!std::filesystem::exists(_options.assetsDir + "/scenes/" + name + ".json", ec))
        throw std::runtime_error("no scene named " + name);
    // Started straight in a game, the player flies the starter ship, as a new player would; a game
    // started from the main screen has its ship chosen there.
    GameManager& manager = GameManager::Instance();
    if (name == "endless_scene" && !manager.SelectedShipInfo())
        manager.SetSelectedShip(_world->assets().Get<ShipInfo>(*_world, "starter_ship"));
    if (name == "splash_scene") _sceneFade->HoldFirstScene(kSplashSeconds, kSplashFadeSeconds);
    _world->LoadSceneNow(name);
}

const std::string& GameRuntime::Build() {
    if (_build.empty()) _build = BuildId(_options.assetsDir);
    return _build;
}

namespace {
// "3:24" for a number of frames at 60 a second.
std::string Duration(std::int64_t frames) {
    const std::int64_t seconds = frames / 60;
    return std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
}
// "4 Jan 2027, 15:02" from the run's ISO 8601 time (UTC), as it was written; empty when it is not one.
std::string PlayedAt(const std::string& iso) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    if (std::sscanf(iso.c_str(), "%4d-%2d-%2dT%2d:%2d", &year, &month, &day, &hour, &minute) != 5 || month < 1 ||
        month > 12)
        return {};
    char text[48];
    std::snprintf(text, sizeof text, "%d %s %d, %02d:%02d UTC", day, kMonths[month - 1], year, hour, minute);
    return text;
}
}  // namespace

void GameRuntime::ShowOwnRuns() {
    const RunStore store(_options.dataDir);
    std::vector<OwnRunRow> rows;
    std::vector<std::filesystem::path> paths;
    for (const std::int64_t number : store.Numbers()) {
        if (rows.size() >= kRunsKept) break;
        std::string error;
        const std::filesystem::path path = store.PathOf(number);
        OwnRunRow row;
        row.Title = "Game " + std::to_string(number);
        if (auto run = ReadRunFile(path, &error, true)) {
            if (auto ship = _world->assets().Get<ShipInfo>(*_world, run->ship); ship && !ship->Name.empty())
                row.Title = ship->Name;
            row.Score = run->result.score;
            std::string detail = PlayedAt(run->played);
            detail += (detail.empty() ? "" : "  \u00b7  ") + std::string("wave ") + std::to_string(run->result.waves) +
                      "  \u00b7  " + Duration(run->frames);
            row.Detail = std::move(detail);
            row.Blocked = _watch ? WatchFault(*run, Build()) : "runs cannot be watched here";
        } else {
            Log::Warning("The kept run {0} cannot be read: {1}", path.string(), error);
            row.Blocked = "the run is damaged";
        }
        rows.push_back(std::move(row));
        paths.push_back(path);
    }
    _ownRuns->Show(std::move(rows), [this, paths = std::move(paths)](std::size_t row) {
        std::string error;
        auto run = row < paths.size() ? ReadRunFile(paths[row], &error) : std::nullopt;
        if (!run) {
            Log::Warning("The run cannot be read: {0}", error);
            return std::string("the run is damaged");
        }
        return _watch ? _watch(std::move(*run)) : std::string("runs cannot be watched here");
    });
}

void GameRuntime::Frame() {
    // The clips are made and the sound device opened once the first frame is on screen: a run that
    // ends with its first frame neither makes them nor waits for their threads on the way out. A
    // clip or a sound asked for sooner is made or opened when asked.
    if (_framesRun > 0) {
        _clips->Launch();
        if (_audio) _audio->Open();
    }
    ++_framesRun;
    _world->Step();
}

}  // namespace zo
