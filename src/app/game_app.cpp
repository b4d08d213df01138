#include "app/game_app.h"

#include <SDL.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#include "app/final_state.h"
#include "app/game_runtime.h"
#include "app/run_recorder.h"
#include "app/run_stats.h"
#include "app/run_store.h"
#include "app/run_verify.h"
#include "app/watch_session.h"
#include "gameplay/autopilot.h"
#include "platform/audio/audio_device.h"
#include "platform/core/file_text.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input_recorder.h"
#include "platform/input/input_system.h"
#include "platform/input/scenario.h"
#include "platform/render/display.h"
#include "platform/render/draw2d.h"
#include "platform/render/png_codec.h"
#include "platform/render/render_system.h"
#include "platform/render/text_renderer.h"
#include "platform/widgets/notice_overlay.h"
#include "services/game_manager.h"

namespace zo {

namespace {
#ifdef __EMSCRIPTEN__
constexpr bool kFramesDrivenByBrowser = true;
#else
constexpr bool kFramesDrivenByBrowser = false;
#endif
}  // namespace

struct GameApp::State {
    Options options;
    std::unique_ptr<FileLogSink> logFile;
    std::unique_ptr<ScenarioPlayer> scenario;
    std::unique_ptr<InputRecorder> recorder;
    std::unique_ptr<RunRecorder> runs;  // every game, kept in the data folder's runs/ (not when watching)
    // Watching a run (--watch): its file, its input, its records' scratch folder, and how fast.
    std::optional<RunFile> watched;
    std::unique_ptr<RunInput> watchedInput;
    std::unique_ptr<ScratchFolder> watchedData;
    std::int32_t watchSpeed = 1;
    bool watchLeave = false;
    // Watching a run from the menu, inside this game: the run asked for (started at the next frame),
    // the session playing it, and the texture its pictures reach the window through.
    std::optional<RunFile> watchAsked;
    std::chrono::steady_clock::time_point watchAskedAt;
    std::unique_ptr<WatchSession> session;
    SDL_Texture* sessionTexture = nullptr;
    bool sessionShown = false;  // its first frame has been presented
    bool focusBeforeSession = true;
    std::string build;  // this program's BuildId
    std::unique_ptr<RunStats> stats;
    std::unique_ptr<GameRuntime> runtime;
    std::unique_ptr<Autopilot> autopilot;
    RenderSystem* render = nullptr;
    bool stopRequested = false;
    std::int32_t screenshotsWritten = 0;
    std::int32_t screenshotsFailed = 0;  // the run then ends with status 1
    std::string scene;                   // the active scene after the last frame
    std::int64_t sceneShotFrame = -1;    // the frame of the next --scene-screenshots picture

    /// Writes the picture of the frame just drawn (asked for with RequestCapture before the frame).
    void Screenshot(const std::string& name) {
        if (!render) return;
        auto picture = render->TakeCapture();
        if (!picture) picture = render->Capture();
        const std::string path = (std::filesystem::path(options.screenshotDir) / (name + ".png")).string();
        std::string error;
        // The folder was checked at the start; it is made again should it have gone since.
        std::error_code made;
        std::filesystem::create_directories(options.screenshotDir, made);
        if (WritePng(path, *picture, &error)) {
            Log::Info("Screenshot {0}", path);
            ++screenshotsWritten;
        } else {
            Log::Warning("Cannot write the screenshot {0}: {1}", path, error);
            ++screenshotsFailed;
        }
    }
    bool focused = true;
    bool minimised = false;
    /// Reads the window's events; false once the player closed the window. While the window is
    /// minimised it sleeps in the event queue, using no CPU (in a page the browser stops calling
    /// frames while it is hidden, and waiting would stop the page).
    bool PumpEvents() {
        SDL_Event event;
        for (;;) {
            const bool wait = minimised && !kFramesDrivenByBrowser;
            const bool got = wait ? SDL_WaitEvent(&event) == 1 : SDL_PollEvent(&event) == 1;
            if (!got) return true;
            if (event.type == SDL_QUIT) return false;
            if ((watched || session) && WatchKey(event)) continue;
            if (session && WatchPointer(event)) continue;
            runtime->display()->HandleEvent(event);
            // A watched run plays its own input: the player's keys, mouse and pads do nothing in it.
            // The player's game, standing still behind a run watched from its menu, still hears
            // what is let go, so that nothing it saw pressed stays held when it goes on.
            if (!watched && (!session || IsRelease(event))) runtime->input().HandleEvent(event);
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
            case SDL_WINDOWEVENT_HIDDEN:  // a page that the browser hides (another tab)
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
        // The game pauses itself (its pause dialog opens); the sound stops until the player is back
        // (and stays stopped behind a watched run).
        if (AudioDevice* audio = runtime->audio()) audio->SetPaused(!hasFocus || session);
        if (AudioDevice* audio = session ? session->runtime().audio() : nullptr) audio->SetPaused(!hasFocus);
        // A watched run goes on as it was played: its game never heard of this window's focus. The
        // player's game behind a run watched from the menu hears of it when the run is left.
        if (watched || session) return;
        TellFocus(hasFocus);
    }
    void TellFocus(bool hasFocus) {
        runtime->world().SendApplicationFocus(hasFocus);
        // The game hears of it in the next frame: recordings say so there.
        if (runs) runs->Focus(hasFocus);
        if (recorder) recorder->RecordFocus(runtime->world().time().frameCount + 1, hasFocus);
    }
    /// The keys of watching: 1, 2 and 4 (or Tab, in turn) set the speed, Escape or Backspace leaves.
    /// Whether the event was one of them.
    bool WatchKey(const SDL_Event& event) {
        // A pad: A or a shoulder button takes the next speed, B, Start or Back leaves.
        if (event.type == SDL_CONTROLLERBUTTONDOWN) {
            switch (event.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
                case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
                    watchSpeed = watchSpeed >= 4 ? 1 : watchSpeed * 2;
                    return true;
                case SDL_CONTROLLER_BUTTON_B:
                case SDL_CONTROLLER_BUTTON_START:
                case SDL_CONTROLLER_BUTTON_BACK:
                    watchLeave = true;
                    return true;
                default:
                    return false;
            }
        }
        if (event.type != SDL_KEYDOWN) return false;
        switch (event.key.keysym.sym) {
            case SDLK_1:
            case SDLK_KP_1:
                watchSpeed = 1;
                return true;
            case SDLK_2:
            case SDLK_KP_2:
                watchSpeed = 2;
                return true;
            case SDLK_4:
            case SDLK_KP_4:
                watchSpeed = 4;
                return true;
            case SDLK_TAB:
                watchSpeed = watchSpeed >= 4 ? 1 : watchSpeed * 2;
                return true;
            case SDLK_ESCAPE:
            case SDLK_AC_BACK:
            case SDLK_BACKSPACE:
                watchLeave = true;
                return true;
            default:
                return false;
        }
    }
    static bool IsRelease(const SDL_Event& event) {
        switch (event.type) {
            case SDL_KEYUP:
            case SDL_MOUSEBUTTONUP:
            case SDL_FINGERUP:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION:
                return true;
            default:
                return false;
        }
    }
    /// A press on the watched run's buttons (the speeds and Leave), or anywhere once it is over.
    bool WatchPointer(const SDL_Event& event) {
        Vec2 window;
        Display& display = *runtime->display();
        if (event.type == SDL_MOUSEBUTTONDOWN && event.button.which != SDL_TOUCH_MOUSEID)
            window =
                display.EventToWindowPixel({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
        else if (event.type == SDL_FINGERDOWN)
            window = {event.tfinger.x * static_cast<float>(display.OutputWidth()),
                      event.tfinger.y * static_cast<float>(display.OutputHeight())};
        else
            return false;
        const Rect field = display.PlayFieldViewport();
        if (field.width <= 0.0f || field.height <= 0.0f) return true;
        const RunFile& run = session->Run();
        const Vec2 pixel{(window.x - field.x) * static_cast<float>(run.width) / field.width,
                         (window.y - field.y) * static_cast<float>(run.height) / field.height};
        switch (session->Press(pixel)) {
            case WatchSession::Button::Speed1:
                watchSpeed = 1;
                break;
            case WatchSession::Button::Speed2:
                watchSpeed = 2;
                break;
            case WatchSession::Button::Speed4:
                watchSpeed = 4;
                break;
            case WatchSession::Button::Leave:
                watchLeave = true;
                break;
            case WatchSession::Button::None:
                if (session->Over()) watchLeave = true;
                break;
        }
        return true;
    }
    /// How many of the watched run's frames have been played.
    std::int64_t WatchedFrames() const {
        return watched ? runtime->world().time().frameCount - watched->startFrame : 0;
    }
};

namespace {
// A run that is to take screenshots finds out at once when their folder cannot be made or written,
// not after it has played to the end.
void CheckScreenshotFolder(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!error && access(dir.c_str(), W_OK) != 0) error = std::error_code(errno, std::generic_category());
    if (error) throw std::runtime_error("cannot write screenshots into " + dir + ": " + error.message());
}

// Insets that leave less than half of the screen either way leave no room for the screens' layout
// (the main screen loses its title and its PLAY button).
void CheckSafeArea(const std::vector<float>& insets, const ScreenInfo& screen) {
    if (insets[0] + insets[2] <= screen.width * 0.5f && insets[1] + insets[3] <= screen.height * 0.5f) return;
    throw ScenarioError(fmt::format(
        "--safe-area {0},{1},{2},{3} leaves too little of the {4} x {5} screen: left and right together may "
        "take at most half its width, top and bottom at most half its height",
        insets[0], insets[1], insets[2], insets[3], screen.width, screen.height));
}
}  // namespace

GameApp::GameApp(Options options) : _state(std::make_unique<State>()) {
    State& s = *_state;
    s.options = std::move(options);
    const Options& o = s.options;
    std::string error;
    if (!o.logFile.empty()) {
        s.logFile = std::make_unique<FileLogSink>(o.logFile);
        if (!s.logFile->Ok(&error)) throw std::runtime_error("cannot write the log file " + o.logFile + ": " + error);
        Log::AddSink(s.logFile.get());
    }
    if (o.quiet) Log::SetConsole(false);
    // The run's own files first, so that a bad one stops the program before anything is built.
    bool scenarioShots = false;
    if (!o.scenario.empty()) {
        std::string text;
        if (!ReadFileText(o.scenario, kMaxScenarioFileBytes, text, error))
            throw std::runtime_error("the scenario file " + error);
        auto scenario = ParseScenario(text, o.scenario, &error);
        if (!scenario) throw ScenarioError(error);
        scenarioShots = std::any_of(scenario->events.begin(), scenario->events.end(),
                                    [](const ScenarioEvent& e) { return e.kind == ScenarioEvent::Kind::Screenshot; });
        s.scenario = std::make_unique<ScenarioPlayer>(std::move(*scenario));
    }
    if (!o.record.empty()) {
        s.recorder = InputRecorder::Open(o.record, &error);
        if (!s.recorder) throw std::runtime_error(error);
    }
    if (!o.statsFile.empty()) {
        s.stats = RunStats::Open(o.statsFile, o.statsEvery, &error);
        if (!s.stats) throw std::runtime_error(error);
    }
    // Written when the run ends: a path that cannot take it is said now, not after the whole run.
    if (!o.finalStateFile.empty() && !CheckFileForWriting(o.finalStateFile, error))
        throw std::runtime_error("cannot write the final state " + o.finalStateFile + ": " + error);
    if (scenarioShots || o.screenshotEvery > 0 || o.sceneScreenshotAfter > 0) CheckScreenshotFolder(o.screenshotDir);
    if (!o.watch.empty()) {
        if (s.scenario || o.autopilot || !o.record.empty())
            throw ScenarioError("a watched run plays its own input: no --scenario, --autopilot or --record with it");
        auto run = ReadRunFile(o.watch, &error);
        if (!run) throw std::runtime_error("cannot watch " + error);
        const std::string assets = o.assetsDir.empty() ? DefaultAssetsDir() : o.assetsDir;
        if (const std::string build = BuildId(assets); run->build != build)
            throw std::runtime_error("cannot watch " + o.watch + ": it was played by build " + run->build +
                                     ", this is " + build);
        if (const std::string fault = RunHeaderFault(*run); !fault.empty())
            throw std::runtime_error("cannot watch " + o.watch + ": " + fault);
        auto input = ParseScenario(run->input, o.watch, &error);
        if (!input) throw std::runtime_error("cannot watch " + error);
        s.watchedInput = std::make_unique<RunInput>(std::move(*input), run->startFrame);
        s.watchedData = std::make_unique<ScratchFolder>();
        if (s.watchedData->path().empty()) throw std::runtime_error("cannot make a folder to watch the run in");
        s.watched = std::move(run);
    }

    GameRuntimeOptions runtime;
    runtime.assetsDir = o.assetsDir;
    runtime.seed = o.seed;
    // A window plays new games each time unless a seed is asked for; headless runs stay
    // reproducible by default.
    if (!o.headless && !o.seedGiven)
        runtime.seed = std::random_device{}() | std::uint64_t{std::random_device{}()} << 32;
    runtime.dataDir = o.dataDir;
    if (o.servicesOffline) runtime.platforms.gameServices = GameServicesPlatform::Offline;
    if (s.watched) {
        // The run's game, on records of its own: the player's stay as they are.
        runtime.seed = s.watched->seed;
        runtime.dataDir = s.watchedData->path();
        runtime.platforms.gameServices = GameServicesPlatform::Offline;
    }
    runtime.platforms.servicesDir = o.servicesDir;
    if (!o.servicesUrl.empty()) {
        runtime.platforms.gameServices = GameServicesPlatform::Remote;
        runtime.platforms.servicesUrl = o.servicesUrl;
        runtime.platforms.servicesCa = o.servicesCa;
        runtime.platforms.servicesConnectTimeout = std::chrono::milliseconds(o.servicesConnectTimeoutMs);
        runtime.platforms.servicesRequestTimeout = std::chrono::milliseconds(o.servicesTimeoutMs);
    }
    // Checked when the options were read.
    if (auto faults = ServicesFaults::Parse(o.servicesFaults, nullptr)) runtime.platforms.servicesFaults = *faults;
    runtime.platforms.ads = o.adNetwork == Options::AdNetwork::Off ? AdNetworkPlatform::None : AdNetworkPlatform::Local;
    if (s.watched) runtime.platforms.ads = s.watched->ads == "off" ? AdNetworkPlatform::None : AdNetworkPlatform::Local;
    runtime.platforms.adFaults = o.adsFaults;
    runtime.platforms.adsTestMode = o.adsTestMode;
    // Headless runs mix through SDL's dummy driver, so the same sound path runs without a device.
    runtime.sound = o.headless ? SoundOutput::Mixed : SoundOutput::Device;
    DrawingOptions& drawing = runtime.drawing.emplace();
    drawing.window = !o.headless;
    drawing.fullscreen = o.fullscreen;
    drawing.fontDir = o.fontPath;
    drawing.width = s.watched ? s.watched->width : o.windowWidth;
    drawing.height = s.watched ? s.watched->height : o.windowHeight;
    drawing.drawEvery = o.drawEvery;
    if (o.safeArea) {
        const auto& a = *o.safeArea;
        drawing.safeArea = std::array<float, 4>{a[0], a[1], a[2], a[3]};
    }
    s.runtime = std::make_unique<GameRuntime>(std::move(runtime));
    s.render = s.runtime->render();
    if (o.safeArea) CheckSafeArea(*o.safeArea, s.runtime->world().screen());
    InputSystem& input = s.runtime->input();
    if (s.scenario) input.SetSource(s.scenario.get());
    if (o.autopilot) {
        s.autopilot = std::make_unique<Autopilot>(s.runtime->world());
        s.autopilot->SetNext(s.scenario.get());
        input.SetSource(s.autopilot.get());
    }
    if (s.recorder) input.SetRecorder(s.recorder.get());
    if (s.watched) {
        PrepareReplay(*s.runtime, *s.watched);
        input.SetSource(s.watchedInput.get());
        if (s.render)
            AddWatchBadge(*s.render, [state = &s] {
                if (state->WatchedFrames() >= state->watched->frames) return std::string("REPLAY ENDED  \u00b7  ESC");
                return "REPLAY  \u00d7" + std::to_string(state->watchSpeed);
            });
    }
    s.build = BuildId(s.runtime->options().assetsDir);
    RunRecorderContext runs;
    runs.build = s.build;
    runs.version = ZO_VERSION;
    runs.ads = o.adNetwork == Options::AdNetwork::Off ? "off" : "local";
    runs.account = [services = &s.runtime->gameServices()] {
        return services->IsSignedIn() ? services->PlayerId() : std::string();
    };
    runs.session = [services = &s.runtime->gameServices()] {
        return services->IsSignedIn() ? services->SessionId() : std::string();
    };
    // A seed given on the command line (or a scenario's game, which plays on the default one) stays
    // the game's seed: such games are bound to no one.
    runs.bind = !o.seedGiven && !s.scenario && !s.watched;
    if (s.watched) runs.build.clear();  // nothing of a watched run is kept
    s.runs = std::make_unique<RunRecorder>(s.runtime->world(), std::move(runs));
    s.runs->SetNext(s.recorder.get());
    // Each game ends as a run: it is kept first, then its score goes to the leaderboard with it, if
    // the game was left signed in (the report waits for the run: the game's scene goes on for a
    // few frames behind the loading panel, and the run must hold them all).
    if (!s.watched) GameManager::Instance().SetRunsRecorded(true);
    s.runs->SetOnRun([dataDir = s.runtime->options().dataDir, watching = s.watched.has_value()](RunFile run) {
        if (watching) return;
        const std::string data = Gzip(FormatRun(run));
        std::string error;
        if (auto number = RunStore(dataDir).KeepData(data, &error))
            Log::Info("Run {0} kept: score {1}, {2} frames, {3} bytes", *number, run.result.score, run.frames,
                      data.size());
        else
            Log::Warning("The run could not be kept: {0}", error);
        if (GameManager::Exists() && GameManager::Instance().RunReportDue())
            GameManager::Instance().RunEnded(run.result.score, std::vector<std::uint8_t>(data.begin(), data.end()));
    });
    input.SetRecorder(s.runs.get());
    s.runtime->world().SetSceneSeedSource(
        [runs = s.runs.get()](std::string_view scene) { return runs->SeedFor(scene); });

    // A run asked for from the menu (the player's own, or a leaderboard row's) is watched from the
    // next frame on, inside this game.
    if (!s.watched)
        s.runtime->SetWatchHandler([state = &s](RunFile run) {
            if (std::string fault = WatchFault(run, state->build); !fault.empty()) return fault;
            state->watchAsked = std::move(run);
            state->watchAskedAt = std::chrono::steady_clock::now();
            return std::string();
        });

    s.runtime->world().SetSceneRequestListener([this](std::string_view scene) {
        if (!_state->options.untilScene.empty() && scene == _state->options.untilScene) {
            Log::Info("Stopping: scene {0} was asked for", scene);
            _state->stopRequested = true;
        }
    });
}

GameApp::~GameApp() {
    State& s = *_state;
    EndSession_();
    // The autopilot flies in the runtime's world; the runtime may log as it goes.
    s.autopilot.reset();
    s.runtime.reset();
    if (s.logFile) Log::RemoveSink(s.logFile.get());
}

void GameApp::Start() {
    State& s = *_state;
    World& world = s.runtime->world();
    std::string first = s.watched ? std::string("endless_scene") : s.options.scene;
    if (first.empty()) {
        for (const char* candidate : {"splash_scene", "main_scene", "endless_scene"})
            if (std::error_code ec;
                std::filesystem::exists(world.settings().assetsDir + "/scenes/" + candidate + ".json", ec)) {
                first = candidate;
                break;
            }
    }
    if (first.empty()) throw std::runtime_error("no scene to start with in " + world.settings().assetsDir + "/scenes");
    s.runtime->Start(first);
    // --scene-screenshots: each scene the run enters is pictured that many frames after it starts.
    s.scene = world.activeScene();
    s.sceneShotFrame = s.options.sceneScreenshotAfter > 0 ? s.options.sceneScreenshotAfter : -1;
}

bool GameApp::Frame(bool draw) {
    State& s = *_state;
    World& world = s.runtime->world();
    // The quit confirmation ends the run after its frame, as the window's close button does.
    if (s.stopRequested || world.quitRequested()) return false;
    if (s.options.frames && (s.watched ? s.WatchedFrames() : world.time().frameCount) >= *s.options.frames)
        return false;
    if (s.options.seconds && world.time().realtimeSinceStartup + 1e-9 >= *s.options.seconds) return false;
    if (!s.PumpEvents()) return false;
    if (s.watched) return !s.watchLeave && WatchFrame_();
    if (s.session || s.watchAsked) return SessionFrame_(draw);
    const std::int64_t upcoming = world.time().frameCount + 1;
    const bool shoot = s.options.screenshotEvery > 0 && upcoming % s.options.screenshotEvery == 0;
    const bool sceneShot = upcoming == s.sceneShotFrame;
    if (shoot || sceneShot || (s.scenario && s.scenario->ScreenshotDue(upcoming))) s.render->RequestCapture();
    using Clock = std::chrono::steady_clock;
    const auto stepStart = Clock::now();
    if (s.render) s.render->SetSkipDrawing(!draw);
    // A scenario's focus changes are the window's own (and recorded as such).
    if (s.scenario)
        if (auto focus = s.scenario->FocusBefore(upcoming)) s.SetFocus(*focus);
    s.runtime->Frame();
    s.runs->AfterFrame();
    if (s.stats) s.stats->AfterFrame(world, s.render, std::chrono::duration<double>(Clock::now() - stepStart).count());
    if (s.scenario) {
        ScenarioPlayer::Actions actions;
        actions.screenshot = [&](const std::string& name) { s.Screenshot(name); };
        actions.quit = [&] { s.stopRequested = true; };
        s.scenario->AfterFrame(world.time().frameCount, actions);
    }
    if (shoot) s.Screenshot("frame_" + std::to_string(world.time().frameCount));
    if (sceneShot) s.Screenshot(s.scene + "_" + std::to_string(world.time().frameCount));
    if (world.activeScene() != s.scene) {
        s.scene = world.activeScene();
        if (s.options.sceneScreenshotAfter > 0)
            s.sceneShotFrame = world.time().frameCount + s.options.sceneScreenshotAfter;
    }
    return true;
}

bool GameApp::WatchFrame_() {
    State& s = *_state;
    World& world = s.runtime->world();
    const std::int64_t left = s.watched->frames - s.WatchedFrames();
    if (left <= 0) {
        // Over: a window shows the end until the player leaves; a headless run ends.
        if (s.options.headless) return false;
        if (s.render) s.render->Run(world);
        return true;
    }
    // The run's frames at the chosen speed, the last of them drawn.
    const std::int64_t steps = std::min<std::int64_t>(s.watchSpeed, left);
    for (std::int64_t i = 0; i < steps; ++i) {
        const bool last = i + 1 == steps;
        const std::int64_t frame = s.WatchedFrames() + 1;
        const bool shoot = last && s.options.screenshotEvery > 0 && frame % s.options.screenshotEvery == 0;
        if (s.render) {
            s.render->SetSkipDrawing(!last);
            if (shoot) s.render->RequestCapture();
        }
        if (auto focus = s.watchedInput->FocusBefore(world.time().frameCount + 1)) world.SendApplicationFocus(*focus);
        s.runtime->Frame();
        if (shoot) s.Screenshot("replay_" + std::to_string(frame));
    }
    return true;
}

bool GameApp::SessionFrame_(bool draw) {
    State& s = *_state;
    if (s.watchAsked) {
        RunFile run = std::move(*s.watchAsked);
        s.watchAsked.reset();
        EndSession_();
        WatchOptions w;
        w.assetsDir = s.runtime->options().assetsDir;
        w.build = s.build;
        w.fontDir = s.options.fontPath;
        w.clips = s.runtime->clips();
        w.adsTestMode = s.options.adsTestMode;
        w.draw = s.render != nullptr;
        // A page has one sound device, the player's game's: a run watched there plays silent.
        w.sound = !kFramesDrivenByBrowser && !s.options.headless && s.runtime->audio() != nullptr;
        w.musicVolume = GameManager::Instance().GameSettings().MusicVolume();
        w.fxVolume = GameManager::Instance().GameSettings().FxVolume();
        std::string error;
        s.session = WatchSession::Open(run, w, &error);
        if (!s.session) {
            s.runtime->notice().Show("This run cannot be watched", error);
            return true;
        }
        s.watchSpeed = 1;
        s.watchLeave = false;
        s.sessionShown = false;
        s.focusBeforeSession = s.focused;
        if (AudioDevice* audio = s.runtime->audio()) audio->SetPaused(true);
        if (AudioDevice* audio = s.session->runtime().audio()) audio->SetPaused(!s.focused);
        Log::Info("Watching a run of {0} frames (score {1})", run.frames, run.result.score);
    }
    // Left, or (headless) played to its end: back to the player's game as it was.
    if (s.watchLeave || (s.options.headless && s.session->Over())) {
        EndSession_();
        return true;
    }
    s.session->SetSpeed(s.watchSpeed);
    const std::int64_t before = s.session->FramesPlayed();
    const std::int64_t after = std::min<std::int64_t>(before + s.watchSpeed, s.session->Run().frames);
    const auto passes = [&](std::int64_t every) { return every > 0 && after / every != before / every; };
    const bool shoot = passes(s.options.screenshotEvery);
    // Headless, only every --draw-every-th frame is drawn (and those pictured, and the first).
    const bool shown = !s.sessionShown || shoot ||
                       (draw && (!s.options.headless || s.options.drawEvery <= 1 || passes(s.options.drawEvery)));
    s.session->Step(shown);
    if (shown) PresentSession_(shoot ? "watch_" + std::to_string(after) : std::string());
    if (!s.sessionShown) {
        s.sessionShown = true;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s.watchAskedAt).count();
        Log::Info("The watched run's first frame came {0} ms after it was asked for", fmt::format("{:.0f}", ms));
    }
    return true;
}

void GameApp::PresentSession_(const std::string& screenshot) {
    State& s = *_state;
    Display* display = s.runtime->display();
    const SDL_Surface* picture = s.session ? s.session->Picture() : nullptr;
    if (!display || !picture) return;
    Draw2D& draw = display->Draw();
    if (s.sessionTexture) {
        int w = 0, h = 0;
        SDL_QueryTexture(s.sessionTexture, nullptr, nullptr, &w, &h);
        if (w != picture->w || h != picture->h) {
            SDL_DestroyTexture(s.sessionTexture);
            s.sessionTexture = nullptr;
        }
    }
    if (!s.sessionTexture) {
        s.sessionTexture = draw.CreateTexture(picture->w, picture->h,
                                              static_cast<const std::uint32_t*>(picture->pixels), picture->pitch);
        if (!s.sessionTexture) return;
        SDL_SetTextureScaleMode(s.sessionTexture, SDL_ScaleModeLinear);
    } else {
        SDL_UpdateTexture(s.sessionTexture, nullptr, picture->pixels, picture->pitch);
    }
    draw.NewFrame();
    display->BeginFrame({0, 0, 0, 255}, false);
    draw.DrawTexture(s.sessionTexture, display->PlayFieldViewport(), {255, 255, 255, 255}, BlendMode::Opaque);
    draw.Flush();
    if (!screenshot.empty()) {
        const std::string path = (std::filesystem::path(s.options.screenshotDir) / (screenshot + ".png")).string();
        std::string error;
        if (WritePng(path, display->Capture(), &error)) {
            Log::Info("Screenshot {0}", path);
            ++s.screenshotsWritten;
        } else {
            Log::Warning("Cannot write the screenshot {0}: {1}", path, error);
            ++s.screenshotsFailed;
        }
    }
    display->Present();
}

void GameApp::EndSession_() {
    State& s = *_state;
    if (s.sessionTexture) {
        SDL_DestroyTexture(s.sessionTexture);
        s.sessionTexture = nullptr;
    }
    if (!s.session) return;
    const std::int64_t frames = s.session->FramesPlayed();
    s.session.reset();
    s.watchLeave = false;
    s.sessionShown = false;
    Log::Info("Left the watched run after {0} frames", frames);
    if (AudioDevice* audio = s.runtime->audio()) audio->SetPaused(!s.focused);
    // The player's game hears now of a change of the window's focus while the run was watched.
    if (s.focused != s.focusBeforeSession) s.TellFocus(s.focused);
}

bool GameApp::IsHeadless() const { return _state->options.headless; }

void GameApp::SetWindowSafeArea(float left, float top, float right, float bottom) {
    if (_state->render) _state->render->SetWindowSafeAreaInsets({left, top, right, bottom});
}

std::int64_t GameApp::FramesRun() const { return _state->runtime->world().time().frameCount; }

float GameApp::TimeScale() const { return _state->runtime->world().time().timeScale; }

bool GameApp::MakeSoundAhead(bool spareTime) {
    AudioDevice* audio = _state->runtime->audio();
    return audio != nullptr && audio->MakeStreamsAhead(spareTime);
}

std::int64_t GameApp::SoundGapFrames() const {
    const AudioDevice* audio = _state->runtime->audio();
    return audio != nullptr ? audio->StreamGapFrames() : 0;
}

int GameApp::Finish() {
    State& s = *_state;
    // The player's game manager is back before its last save.
    EndSession_();
    World& world = s.runtime->world();
    // Every file of the run is finished even when one before it failed; above all the last save
    // of the player's progress. With --quiet the log is off the console, but a run that ends with
    // status 1 still says why on the error stream, as a fault found at the start does.
    bool ok = true;
    auto fail = [&](const std::string& message) {
        Log::Error("{0}", message);
        if (s.options.quiet) std::fprintf(stderr, "zeltaorvo: %s\n", message.c_str());
        ok = false;
    };
    if (s.stats && !s.stats->Finish(world, s.render))
        fail(fmt::format("The statistics {} could not be written completely", s.options.statsFile));
    if (!s.options.finalStateFile.empty()) {
        std::string error;
        if (!WriteFinalState(world, s.options.finalStateFile, &error)) fail(error);
    }
    s.runs->Finish();
    if (s.recorder && !s.recorder->Finish(world.time().frameCount))
        fail(fmt::format("The recording {} could not be written completely", s.options.record));
    if (s.screenshotsFailed > 0)
        fail(fmt::format("{} of the run's {} screenshots could not be written", s.screenshotsFailed,
                         s.screenshotsFailed + s.screenshotsWritten));
    std::string why;
    if (!GameManager::Instance().SaveBeforeExit(&why)) fail("The last progress could not be saved: " + why);
    return ok ? 0 : 1;
}

}  // namespace zo
