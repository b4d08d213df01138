#include "app/game_app.h"

#include <filesystem>
#include <stdexcept>

#include "platform/core/core_components.h"
#include "platform/core/log.h"
#include "platform/core/scene_data.h"
#include "platform/core/world.h"
#include "platform/physics/physics_system.h"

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

namespace {
void RegisterAllComponents() {
    RegisterCoreComponents();
    RegisterPhysicsComponents();
}
}  // namespace

struct GameApp::State {
    Options options;
    std::unique_ptr<FileLogSink> logFile;
    std::unique_ptr<World> world;
    std::unique_ptr<PhysicsSystem> physics;
    bool stopRequested = false;
};

GameApp::GameApp(Options options) : _state(std::make_unique<State>()) {
    State& s = *_state;
    s.options = std::move(options);
    if (!s.options.logFile.empty()) {
        s.logFile = std::make_unique<FileLogSink>(s.options.logFile);
        if (!s.logFile->ok()) throw std::runtime_error("cannot write the log file " + s.options.logFile);
        Log::AddSink(s.logFile.get());
    }
    RegisterAllComponents();
    WorldSettings ws;
    ws.assetsDir = s.options.assetsDir.empty() ? DefaultAssetsDir() : s.options.assetsDir;
    ws.seed = s.options.seed;
    if (!std::filesystem::is_directory(ws.assetsDir)) throw std::runtime_error("no assets folder at " + ws.assetsDir);
    s.world = std::make_unique<World>(ws);
    s.physics = std::make_unique<PhysicsSystem>(*s.world);
    s.physics->LoadLayers(ws.assetsDir + "/layers.json");
    s.world->SetSceneRequestListener([this](std::string_view scene) {
        if (!_state->options.untilScene.empty() && scene == _state->options.untilScene) {
            Log::Info("Stopping: scene {0} was asked for", scene);
            _state->stopRequested = true;
        }
    });
}

GameApp::~GameApp() {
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
    world.LoadSceneNow(first);
    const std::int64_t frameLimit = s.options.frames.value_or(-1);
    while (!s.stopRequested) {
        if (frameLimit >= 0 && world.time().frameCount >= frameLimit) break;
        if (s.options.seconds && world.time().realtimeSinceStartup + 1e-9 >= *s.options.seconds) break;
        world.Step();
    }
    return 0;
}

}  // namespace zo
