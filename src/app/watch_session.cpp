/*
 * Plays a recorded run back as a second game inside the player's own process. Because the game
 * reaches its manager and scene objects through static instances, a session first moves the
 * player's aside, then builds a GameRuntime on a scratch folder, prepares it with PrepareReplay
 * and starts it. The owner calls Step for each picture, which plays one, two or four game frames
 * by the chosen speed. Destruction runs the other way round, and the player's instances return
 * only after the watched game is gone.
 */
#include "app/watch_session.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "app/game_runtime.h"
#include "app/run_verify.h"
#include "audio/particles_controller.h"
#include "audio/screen_shake.h"
#include "audio/sound_manager.h"
#include "gameplay/endless_enemy_spawner.h"
#include "gameplay/endless_screen.h"
#include "gameplay/game_controller.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/input/scenario.h"
#include "platform/render/draw2d.h"
#include "platform/render/render_system.h"
#include "platform/render/text_renderer.h"
#include "platform/widgets/text.h"
#include "services/game_manager.h"
#include "ui/game_ui_controller.h"
#include "ui/loading_panel_controller.h"
#include "ui/scene_loader_controller.h"
#include "ui/ship_selector.h"

namespace zo {

// Keeps the player's GameManager aside for as long as it lives. It must be made before the watched
// runtime and destroyed after it.
struct GameManagerAside {
    GameManager::SetAside aside;
};

/// The scenes' own instances (Instance of the scene singletons) of the player's game, set aside
/// while the watched game makes its own, and put back afterwards. The first live SoundManager stays
/// the instance, so the player's must be out of the way for the watched game to be heard through
/// its own; the others would otherwise point into the watched game once it is gone.
struct WatchSession::SceneInstances {
    // exchange takes the old reference and leaves an empty one in a single step. An instance added
    // here needs its line in the destructor as well.
    Ref<SoundManager> sound = std::exchange(SoundManager::Instance, {});
    Ref<ScreenShake> shake = std::exchange(ScreenShake::Instance, {});
    Ref<ParticlesController> particles = std::exchange(ParticlesController::Instance, {});
    Ref<EndlessEnemySpawner> spawner = std::exchange(EndlessEnemySpawner::Instance, {});
    Ref<EndlessScreen> endless = std::exchange(EndlessScreen::Instance, {});
    Ref<GameController> controller = std::exchange(GameController::Instance, {});
    Ref<GameUIController> ui = std::exchange(GameUIController::Instance, {});
    Ref<SceneLoaderController> loader = std::exchange(SceneLoaderController::Instance, {});
    Ref<LoadingPanelController> panel = std::exchange(LoadingPanelController::Instance, {});
    Ref<ShipSelector> selector = std::exchange(ShipSelector::Instance, {});
    SceneInstances() = default;
    SceneInstances(const SceneInstances&) = delete;
    SceneInstances& operator=(const SceneInstances&) = delete;
    // Overwrites whatever the watched game left in these statics, so it must run after that game's
    // runtime has been destroyed.
    ~SceneInstances() {
        SoundManager::Instance = sound;
        ScreenShake::Instance = shake;
        ParticlesController::Instance = particles;
        EndlessEnemySpawner::Instance = spawner;
        EndlessScreen::Instance = endless;
        GameController::Instance = controller;
        GameUIController::Instance = ui;
        SceneLoaderController::Instance = loader;
        LoadingPanelController::Instance = panel;
        ShipSelector::Instance = selector;
    }
};

// Gives a short reason fit to show the player, or nothing. The build is compared first, so a run
// of another build is called that and not damaged. A run of exactly kMaxRunFrames is still
// allowed.
std::string WatchFault(const RunFile& run, const std::string& build) {
    if (run.build != build) return "it was played by another version of the game";
    if (!RunHeaderFault(run).empty()) return "the run is damaged";
    if (run.frames <= 0) return "the run holds no game";
    if (run.frames > kMaxRunFrames) return "the run is longer than a game can be";
    return {};
}

std::optional<RunFile> ReadRunForWatching(std::string_view bytes, const std::string& build, std::string* error) {
    std::string why;
    // The limit bounds the unpacked size, so a small file cannot swell without end in memory.
    auto text = Gunzip(bytes, kMaxRunTextBytes, &why);
    // `why` is filled by whichever step failed. That detail goes to the log, while the caller's
    // error stays general.
    std::optional<RunFile> run = text ? ParseRun(*text, &why) : std::nullopt;
    if (!run) {
        Log::Warning("A run to watch is broken: {0}", why);
        if (error) *error = "the run is damaged";
        return std::nullopt;
    }
    if (std::string fault = WatchFault(*run, build); !fault.empty()) {
        if (error) *error = std::move(fault);
        return std::nullopt;
    }
    return run;
}

// The player's manager and instances are already aside when the body runs. If anything below
// throws, the destructor of the session does not run, but the members built so far are destroyed,
// which puts both back.
WatchSession::WatchSession(const RunFile& run, const WatchOptions& options)
    : _run(run),
      _aside(std::make_unique<GameManagerAside>()),
      _instances(std::make_unique<SceneInstances>()),
      _scratch(std::make_unique<ScratchFolder>()) {
    std::string error;
    auto input = ParseScenario(_run.input, "the run's input", &error);
    if (!input) throw std::runtime_error(error);
    _input = std::make_unique<RunInput>(std::move(*input), _run.startFrame);
    if (_scratch->path().empty()) throw std::runtime_error("cannot make a folder to watch the run in");

    GameRuntimeOptions o;
    o.assetsDir = options.assetsDir;
    o.seed = _run.seed;
    o.dataDir = _scratch->path();
    o.platforms.gameServices = GameServicesPlatform::Offline;
    o.platforms.ads = _run.ads == "off" ? AdNetworkPlatform::None : AdNetworkPlatform::Local;
    o.platforms.adsTestMode = options.adsTestMode;
    o.clips = options.clips;
    o.sound = options.sound ? SoundOutput::Device : SoundOutput::None;
    if (options.draw) {
        DrawingOptions& d = o.drawing.emplace();
        d.window = false;
        d.fontDir = options.fontDir;
        d.width = _run.width;
        d.height = _run.height;
        d.fieldFillsPicture = true;
        // The run's safe area, as insets of its field (the area's origin is its lower-left corner).
        const Rect a = _run.safeArea;
        // Insets in the order left, top, right, bottom. For a 540 x 960 run with the area x 0, y
        // 20, 540 wide and 900 high, the top is 960 - 20 - 900 = 40 and the bottom 20.
        d.safeArea = std::array<float, 4>{a.x, static_cast<float>(_run.height) - a.y - a.height,
                                          static_cast<float>(_run.width) - a.x - a.width, a.y};
    }
    _runtime = std::make_unique<GameRuntime>(std::move(o));
    PrepareReplay(*_runtime, _run);
    // Heard as the player hears their own games (the volumes decide nothing in the game).
    GameManager::Instance().GameSettings().SetMusicVolume(options.musicVolume);
    GameManager::Instance().GameSettings().SetFxVolume(options.fxVolume);
    _runtime->input().SetSource(_input.get());
    if (RenderSystem* render = _runtime->render()) {
        // The watched game is drawn on the field it was played on, whatever the window's size.
        if (const ScreenInfo& s = _runtime->world().screen();
            s.width != _run.width || s.height != _run.height || !(s.safeArea == _run.safeArea))
            Log::Warning("The watched run's screen is {0} x {1}, not its own {2} x {3}", s.width, s.height, _run.width,
                         _run.height);
        // The overlays capture this session. The session owns the runtime that draws them and
        // destroys it first, so they do not outlive it.
        AddWatchBadge(*render, [this] {
            if (Over()) return std::string("REPLAY ENDED");
            return "REPLAY  \u00d7" + std::to_string(_speed);
        });
        render->AddOverlay(
            [this](World&, Draw2D& draw, TextRenderer* text, Rect field) { DrawControls_(draw, text, field); });
    }
    // Comes last: the seed, ship, keys, clocks and input source must all be in place before the
    // scene is made.
    _runtime->Start("endless_scene");
}

// Turns every refusal into null with one line in `error`. With options.build empty the whole
// assets folder is hashed here, so a caller that knows its build id saves that work by passing it.
std::unique_ptr<WatchSession> WatchSession::Open(const RunFile& run, const WatchOptions& options, std::string* error) {
    const std::string build = options.build.empty() ? BuildId(options.assetsDir) : options.build;
    if (std::string fault = WatchFault(run, build); !fault.empty()) {
        if (error) *error = std::move(fault);
        return nullptr;
    }
    try {
        return std::unique_ptr<WatchSession>(new WatchSession(run, options));
    } catch (const std::exception& e) {
        Log::Warning("The run cannot be watched: {0}", e.what());
        if (error) *error = "the run cannot be played here";
        return nullptr;
    }
}

WatchSession::~WatchSession() {
    // The watched game goes first (its manager with it), then its folder; then the player's
    // instances and manager come back.
    if (_runtime) {
        // The runtime holds a plain pointer to _input, so it lets go before either is destroyed.
        _runtime->input().SetSource(nullptr);
        _runtime.reset();
    }
    _input.reset();
    _scratch.reset();
    _instances.reset();
    _aside.reset();
}

// Rounds down to a speed on offer: 3 becomes 2, 7 becomes 4, and 0 or a negative number becomes 1.
void WatchSession::SetSpeed(std::int32_t speed) { _speed = speed >= 4 ? 4 : speed >= 2 ? 2 : 1; }

// PrepareReplay set the world's counter to startFrame, so the difference is the progress: a start
// at 120 and a counter at 420 make 300 frames.
std::int64_t WatchSession::FramesPlayed() const {
    return _runtime ? _runtime->world().time().frameCount - _run.startFrame : 0;
}

// Plays the next batch of frames and returns true, or returns false once the run's length has been
// reached, without moving the game on.
bool WatchSession::Step(bool draw) {
    World& world = _runtime->world();
    RenderSystem* render = _runtime->render();
    const std::int64_t left = _run.frames - FramesPlayed();
    if (left <= 0) {
        // Over: the last picture stays (the badge says so).
        if (render && draw) render->Run(world);
        return false;
    }
    // Cut to what is left, so the game is not played past the run: at speed 4 with 3 frames to go,
    // 3 are played.
    const std::int64_t steps = std::min<std::int64_t>(_speed, left);
    for (std::int64_t i = 0; i < steps; ++i) {
        // Only the last frame of a batch is drawn, and only if the caller wants a picture. At
        // speed 4 the first three are skipped, so faster playback costs game steps but no more
        // drawing.
        if (render) render->SetSkipDrawing(!(draw && i + 1 == steps));
        // The same order as in VerifyRun, focus before the frame it belongs to; a different order
        // could make the watched game part from the recorded one.
        if (auto focus = _input->FocusBefore(world.time().frameCount + 1)) world.SendApplicationFocus(*focus);
        _runtime->Frame();
    }
    return true;
}

std::vector<WatchSession::Place> WatchSession::Places_() const {
    // A row under the badge: the three speeds and Leave, in the run's play-field pixels.
    const float s = static_cast<float>(_run.height) / 960.0f;
    const float height = 40.0f * s, gap = 8.0f * s, speed = 58.0f * s, leave = 96.0f * s;
    // Three speeds, Leave and the three gaps between them. On a 540 x 960 run that is 174 + 96 +
    // 24 = 294, so the row starts at x = 123.
    const float width = 3.0f * speed + leave + 3.0f * gap;
    float x = (static_cast<float>(_run.width) - width) * 0.5f;
    const float y = 218.0f * s;
    std::vector<Place> places;
    for (const auto& [button, label] : {std::pair{Button::Speed1, "\u00d71"}, std::pair{Button::Speed2, "\u00d72"},
                                        std::pair{Button::Speed4, "\u00d74"}}) {
        places.push_back({button, {x, y, speed, height}, label});
        x += speed + gap;
    }
    // The loop has left x one gap past the last speed: 123 + 3 * 66 = 321, and Leave ends at 417,
    // the row's right edge.
    places.push_back({Button::Leave, {x, y, leave, height}, "LEAVE"});
    return places;
}

// Takes a point in the run's own play-field pixels, as Places_ does, so a window position must be
// converted first.
WatchSession::Button WatchSession::Press(Vec2 pixel) const {
    // A finger is less exact than a pointer: each button takes a little more room than it shows.
    const float slack = 6.0f * static_cast<float>(_run.height) / 960.0f;
    // The slack of 6 on each side is wider than half the gap of 8, so neighbours overlap a little
    // and the left one wins. On a 540 x 960 run, x = 185 lies in both ×1 (up to 187) and ×2 (from
    // 183), and gives ×1.
    for (const Place& p : Places_())
        if (pixel.x >= p.rect.x - slack && pixel.x <= p.rect.x + p.rect.width + slack && pixel.y >= p.rect.y - slack &&
            pixel.y <= p.rect.y + p.rect.height + slack)
            return p.button;
    return Button::None;
}

void WatchSession::DrawControls_(Draw2D& draw, TextRenderer* text, Rect field) const {
    const float s = field.height / 960.0f;
    // Places_ works in run pixels while the field may be drawn at another size: a run 1920 high on
    // a field 960 high gives k = 0.5. The text size follows the field alone.
    const float k = field.height / static_cast<float>(_run.height);  // run pixels to field pixels
    for (const Place& p : Places_()) {
        const bool chosen = (p.button == Button::Speed1 && _speed == 1) ||
                            (p.button == Button::Speed2 && _speed == 2) || (p.button == Button::Speed4 && _speed == 4);
        const Rect r{field.x + p.rect.x * k, field.y + p.rect.y * k, p.rect.width * k, p.rect.height * k};
        // Half the height as radius makes the ends round. The buttons are drawn even without a
        // text renderer; only their labels are left out.
        draw.FillRoundedRect(r, r.height * 0.5f, chosen ? Rgba8{255, 219, 89, 235} : Rgba8{12, 10, 40, 200});
        if (!text) continue;
        TextStyle style;
        style.size = std::round(17.0f * s);
        style.weight = FontWeight::Bold;
        style.align = TextAlign::Center;
        style.verticalAlign = TextVerticalAlign::Middle;
        style.color = chosen ? Color{0.08f, 0.07f, 0.2f, 1.0f} : Color{0.9f, 0.92f, 1.0f, 1.0f};
        text->Draw(p.label, {r.x + r.width * 0.5f, r.y + r.height * 0.5f}, style);
    }
}

// Reads the scene's current controller, which belongs to the watched game while the session lives.
// Without one the result keeps its defaults.
RunResult WatchSession::Shown() const {
    RunResult r;
    if (const GameController* c = GameController::Instance.get()) {
        r.score = c->Score;
        r.coins = c->Coins;
        r.waves = c->Waves;
        r.kills = c->EnemiesKilled;
        r.over = c->IsGameOver;
    }
    return r;
}

// Empty as long as the scene has no UI controller or that controller has no score text.
std::string WatchSession::ScoreText() const {
    const GameUIController* ui = GameUIController::Instance.get();
    const Text* text = ui ? ui->ScoreText.get() : nullptr;
    return text ? text->text : std::string();
}

// Null when the session was made without drawing.
const SDL_Surface* WatchSession::Picture() const {
    RenderSystem* render = _runtime->render();
    return render ? render->display().OffscreenPicture() : nullptr;
}

// Depends on nothing in WatchSession but the label function, which is moved into the overlay.
// Whatever `label` captures must live as long as `render` may draw.
void AddWatchBadge(RenderSystem& render, std::function<std::string()> label) {
    render.AddOverlay([label = std::move(label)](World&, Draw2D& draw, TextRenderer* text, Rect field) {
        if (!text) return;
        const float s = field.height / 960.0f;
        TextStyle style;
        style.size = std::round(20.0f * s);
        style.weight = FontWeight::Bold;
        style.align = TextAlign::Center;
        style.verticalAlign = TextVerticalAlign::Middle;
        style.color = {1.0f, 0.86f, 0.35f, 1.0f};
        // Asked anew at each drawing, so the badge follows a change of speed or the end of the
        // run.
        const std::string words = label();
        const Vec2 size = text->Measure(words, style);
        const Vec2 centre{field.x + field.width * 0.5f, field.y + 192.0f * s};
        // The box is fitted to the measured words with 12 to spare on each side. On a field 960
        // high it spans y 175 to 209, just above the buttons, which begin at 218; moving either
        // means checking the other.
        const Rect box{centre.x - size.x * 0.5f - 12.0f * s, centre.y - 17.0f * s, size.x + 24.0f * s, 34.0f * s};
        draw.FillRoundedRect(box, 17.0f * s, {12, 10, 40, 215});
        text->Draw(words, centre, style);
    });
}

}  // namespace zo
