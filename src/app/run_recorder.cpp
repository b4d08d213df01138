#include "app/run_recorder.h"

#include <ctime>

#include "combat/ship.h"
#include "gameplay/game_controller.h"
#include "platform/core/portability.h"
#include "platform/core/world.h"
#include "platform/input/input_recorder.h"
#include "progress/ship_info.h"
#include "services/game_manager.h"

namespace zo {

namespace {

constexpr std::string_view kRunScene = "endless_scene";

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0x100000001b3ull;
}
std::uint64_t Mix(std::uint64_t h, float v) { return Mix(h, static_cast<std::uint64_t>(BitCast<std::uint32_t>(v))); }

// Each object's hash is summed, so the hash does not depend on the order of the world's lists
// (which the world's own bookkeeping may shuffle without the game being any different).
void HashObject(const GameObject& o, std::uint64_t& sum) {
    if (!o.activeInHierarchy()) return;
    const Ship* ship = o.GetComponent<Ship>();
    if (ship || !o.tag().empty()) {
        const Vec3 p = o.position();
        std::uint64_t h = Mix(Mix(Mix(0xcbf29ce484222325ull, p.x), p.y), o.rotation());
        if (ship) h = Mix(h, ship->Health);
        sum += h;
    }
    for (const GameObject* child : o.children()) HashObject(*child, sum);
}

RunResult ResultOf(const GameController& game) {
    RunResult r;
    r.score = game.Score;
    r.coins = game.Coins;
    r.waves = game.Waves;
    r.kills = game.EnemiesKilled;
    r.over = game.IsGameOver;
    return r;
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string ScreenLine(std::int32_t width, std::int32_t height) {
    return "screen " + std::to_string(width) + " " + std::to_string(height);
}

}  // namespace

std::uint64_t GameStateHash(const World& world) {
    std::uint64_t sum = 0;
    for (const GameObject* root : world.roots()) HashObject(*root, sum);
    return sum;
}

RunRecorder::RunRecorder(World& world, RunRecorderContext context)
    : _world(world),
      _context(std::move(context)),
      _scenesAfter(world.scenesStarted()),
      _scenesInput(world.scenesStarted()),
      _before(world.time()) {}

void RunRecorder::Record(std::int64_t frame, const ScreenInfo& screen, std::span<const InputEvent> events) {
    if (_next) _next->Record(frame, screen, events);
    const std::uint64_t scenes = _world.scenesStarted();
    // A scene that started in this frame's loading phase (or before the first frame): the frame is
    // its first, and the clocks before it are those after the last frame.
    if (scenes != _scenesAfter && _run && _runScene != scenes) End_();
    if (scenes != _scenesAfter && !_run && _world.activeScene() == kRunScene) Begin_(_before, frame);
    _scenesInput = scenes;
    if (!_run) return;
    if (screen.width != _width || screen.height != _height) {
        _width = screen.width;
        _height = screen.height;
        Line_(ScreenLine(_width, _height));
    }
    const std::int64_t runFrame = frame - _firstFrame + 1;
    for (const InputEvent& e : events) {
        const std::string line = ScenarioLine(runFrame, e);
        if (!line.empty()) Line_(line);
    }
}

std::optional<std::uint64_t> RunRecorder::SeedFor(std::string_view scene) {
    _binding.reset();
    if (!_context.bind || scene != kRunScene || !_context.account || !_context.session) return std::nullopt;
    Binding b{_context.account(), _context.session(), NewRunNonce()};
    // A platform whose session has no public id cannot have its runs checked: such a game is bound
    // to no one.
    if (b.account.empty() || b.account == "-" || !IsRunId(b.session)) return std::nullopt;
    b.seed = BoundRunSeed(b.account, b.session, b.nonce);
    _binding = std::move(b);
    return _binding->seed;
}

void RunRecorder::AfterFrame() {
    const std::uint64_t scenes = _world.scenesStarted();
    if (_run && scenes != _runScene) End_();
    // A scene that started at the end of this frame: the run starts with the next one.
    if (!_run && scenes != _scenesInput && _world.activeScene() == kRunScene) {
        Begin_(_world.time(), _world.time().frameCount + 1);
        _scenesAfter = scenes;
        _before = _world.time();
        return;
    }
    _scenesAfter = scenes;
    _before = _world.time();
    if (!_run || _world.time().frameCount < _firstFrame) return;
    RunFile& run = *_run;
    run.frames = _world.time().frameCount - _firstFrame + 1;
    if (const GameController* game = GameController::Instance.get()) run.result = ResultOf(*game);
    if (run.frames % kRunCheckFrames == 0) {
        RunCheck check{run.frames, run.result, GameStateHash(_world)};
        run.checks.push_back(check);
        if (_onCheck) _onCheck(check);
    }
}

void RunRecorder::Focus(bool hasFocus) {
    if (!_run) return;
    const std::int64_t runFrame = _world.time().frameCount + 1 - _firstFrame + 1;
    Line_("frame " + std::to_string(runFrame) + (hasFocus ? " focus gained" : " focus lost"));
}

void RunRecorder::Finish() {
    if (_run) End_();
}

void RunRecorder::Begin_(const TimeState& before, std::int64_t firstFrame) {
    RunFile run;
    run.build = _context.build;
    run.version = _context.version;
    run.ads = _context.ads;
    run.played = _context.stampDate ? UtcNow() : "-";
    run.seed = _world.sceneSeed();
    // Named only when the scene's seed is the binding's: everything else is bound to no one.
    if (_binding && _binding->seed == run.seed) {
        run.account = _binding->account;
        run.session = _binding->session;
        run.nonce = _binding->nonce;
    }
    _binding.reset();
    GameManager& manager = GameManager::Instance();
    run.ship = manager.SelectedShipInfo() ? manager.SelectedShipInfo()->Id : "starter_ship";
    for (const ShipStatsRef& owned : manager.GameProgress().Ships())
        if (owned->Id()) run.owned.push_back(*owned->Id());
    run.control = std::string(EnumName(manager.GameSettings().ControlMode()));
    const InputSystem* input = InputSystem::Of(_world);
    run.keys = input ? input->keyBindings().ToJson() : KeyBindings::Defaults().ToJson();
    run.startFrame = before.frameCount;
    run.clock = before.time;
    run.realtime = before.realtimeSinceStartup;
    run.timeScale = before.timeScale;
    const ScreenInfo& screen = _world.screen();
    run.width = screen.width;
    run.height = screen.height;
    run.safeArea = screen.safeArea;
    _run = std::move(run);
    _runScene = _world.scenesStarted();
    _firstFrame = firstFrame;
    _width = screen.width;
    _height = screen.height;
    Line_(ScreenLine(_width, _height));
    // What is held as the run starts is given in its first frame, so that its replay holds it too.
    if (input) {
        for (const std::string& key : input->axes().KeysHeld()) Line_("frame 1 key down " + key);
        for (const auto& [axis, value] : input->axes().DeviceAxisValues())
            if (value != 0.0f) Line_(ScenarioLine(1, InputEvent::AxisValue(axis, value)));
        for (const Touch& t : input->touches())
            if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
                Line_(ScenarioLine(1, InputEvent::TouchAt(t.fingerId, TouchPhase::Began, t.position)));
    }
}

void RunRecorder::End_() {
    RunFile run = std::move(*_run);
    _run.reset();
    if (run.frames < 1) return;
    run.input += "frame " + std::to_string(run.frames) + " quit\n";
    if (_onRun) _onRun(std::move(run));
}

void RunRecorder::Line_(const std::string& line) {
    if (!_run || line.empty()) return;
    _run->input += line;
    _run->input += '\n';
}

}  // namespace zo
