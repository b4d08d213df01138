#include "e2e/headless_game.h"

#include <stdexcept>

#include "app/component_registry.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_library.h"
#include "progress/ship_info.h"
#include "services/game_manager.h"
#include "services/service_ids.h"
#include "ui/scene_loader_controller.h"

namespace zo::test {

namespace {
const ClipLibrary& Clips() {
    static const ClipLibrary clips = ClipLibrary::Synthesize();
    return clips;
}
}  // namespace

HeadlessGame::HeadlessGame(const HeadlessGameSettings& settings)
    : _world(WorldSettings{settings.assetsDir, settings.seed}), _physics(_world), _input(_world), _autopilot(_world) {
    RegisterAllComponents();
    // Clips resolve (the templates name them) but nothing plays without a device.
    SetClipLibrary(&Clips());
    _physics.LoadLayers(settings.assetsDir + "/layers.json");
    _input.SetSource(&_autopilot);
    std::string error;
    std::filesystem::create_directories(settings.dataDir);
    _store = KeyValueStore::Open(settings.dataDir, &error);
    if (!_store) throw std::runtime_error(error);
    const auto ids = LoadServiceIds(settings.assetsDir, &error);
    if (!ids) throw std::runtime_error(error);
    GameManagerLinks links;
    links.Ids = ids->GameServices;
    links.LoadThroughSceneLoader = LoadThroughSceneLoader;
    GameManager::Configure(_world, *_store, _services, std::move(links));
    _world.SetSceneRequestListener([this](std::string_view scene) {
        if (_onSceneRequest) _onSceneRequest(scene);
    });
}

HeadlessGame::~HeadlessGame() {
    GameManager::Shutdown();
    SetClipLibrary(nullptr);
}

void HeadlessGame::StartEndlessGame() {
    GameManager& manager = GameManager::Instance();
    if (!manager.SelectedShipInfo()) manager.SetSelectedShip(_world.assets().Get<ShipInfo>(_world, "starter_ship"));
    _world.LoadSceneNow("endless_scene");
}

void HeadlessGame::Frame() {
    _world.Step();
    _services.DeliverResults();
}

}  // namespace zo::test
