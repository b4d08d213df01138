// The manager's creation, ships, scenes and saving.
#include "services/game_manager.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/storage/key_value_store.h"
#include "progress/best_score_record.h"
#include "progress/key_bindings_record.h"

namespace zo {

namespace {

/// What Configure was given; the instance is made from it on first use.
struct Configuration {
    World* world = nullptr;
    KeyValueStore* store = nullptr;
    GameServicesClient* client = nullptr;
    GameManagerLinks links;
};

std::optional<Configuration>& PendingConfiguration() {
    static std::optional<Configuration> configuration;
    return configuration;
}

/// The single instance. Shared so that result handlers can hold it weakly: a result that comes
/// after Shutdown finds it gone and is dropped.
std::shared_ptr<GameManager>& TheInstance() {
    static std::shared_ptr<GameManager> instance;
    return instance;
}

constexpr std::int32_t kTargetFrameRate = 60;

/// The change to the balance that pays `price`; a price of the lowest 32-bit value has no 32-bit
/// negation and pays the largest amount instead of overflowing.
std::int32_t PaymentFor(std::int32_t price) {
    return price == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -price;
}

}  // namespace

void GameManager::Configure(World& world, KeyValueStore& store, GameServicesClient& client, GameManagerLinks links) {
    PendingConfiguration() = Configuration{&world, &store, &client, std::move(links)};
}

GameManager& GameManager::Instance() {
    std::shared_ptr<GameManager>& instance = TheInstance();
    if (instance) return *instance;
    std::optional<Configuration>& c = PendingConfiguration();
    if (!c) throw std::logic_error("GameManager::Instance() asked for before GameManager::Configure()");
    instance.reset(new GameManager(*c->world, *c->store, *c->client, c->links));
    instance->_self = instance;
    return *instance;
}

bool GameManager::Exists() { return TheInstance() != nullptr; }

void GameManager::Shutdown() {
    TheInstance().reset();
    PendingConfiguration().reset();
}

GameManager::SetAside::SetAside() : _instance(std::move(TheInstance())) {
    TheInstance().reset();
    if (std::optional<Configuration>& c = PendingConfiguration()) {
        _configuration = std::make_shared<Configuration>(std::move(*c));
        c.reset();
    }
}

GameManager::SetAside::~SetAside() {
    Shutdown();
    TheInstance() = std::move(_instance);
    if (_configuration) PendingConfiguration() = std::move(*std::static_pointer_cast<Configuration>(_configuration));
}

GameManager::GameManager(World& world, KeyValueStore& store, GameServicesClient& client, GameManagerLinks links)
    : _world(world),
      _store(store),
      _client(client),
      _ids(std::move(links.Ids)),
      _gameIds(_ids),
      _loadThroughSceneLoader(std::move(links.LoadThroughSceneLoader)),
      _captureScreen(std::move(links.CaptureScreen)),
      _showNotice(std::move(links.ShowNotice)),
      _showOwnRuns(std::move(links.ShowOwnRuns)) {
    // The two maps start empty (members); then the frame-rate cap and both records, in this order.
    _world.time().targetFrameRate = kTargetFrameRate;
    _gameProgress = zo::GameProgress::LoadFromDisk(_store);
    _gameSettings = zo::GameSettings::LoadFromDisk(_store);
    // The player's keys, kept beside the settings record under their own key.
    if (InputSystem* input = InputSystem::Of(_world)) input->SetKeyBindings(LoadKeyBindings(_store));
    // The best single game, under its own key too: the progress record keeps lifetime sums only.
    _bestScore = LoadBestScore(_store);
}

GameManager::~GameManager() = default;

void GameManager::SetSelectedShip(std::shared_ptr<const ShipInfo> shipInfo) {
    if (!shipInfo) {
        Log::Warning("SetSelectedShip: no ship entry given; the selection stays");
        return;
    }
    Log::Info("SetSelectedShip: {0}", *shipInfo);
    if (!_selectedShipInfo || _selectedShipInfo->Id != shipInfo->Id) _selectedShipInfo = std::move(shipInfo);
}

void GameManager::LoadScene(Scenes scene) {
    Log::Info("LoadScene: {0}", scene);
    _currentScene = scene;
    if (_loadThroughSceneLoader && _loadThroughSceneLoader(scene)) return;
    _world.LoadScene(EnumName(scene));
}

void GameManager::QuitToMainScene() {
    Log::Info("QuitToMainScene");
    AutoSave_();
    ReportAllProgress_();
    LoadScene(Scenes::main_scene);
}

void GameManager::ReportAllProgress_() {
    Log::Info("_ReportAllProgress");
    FlushAchievements();
    UnlockProgressBasedAchievements_();
    PostToLeaderboard();
    AutoSave_();
}

void GameManager::AutoSave_() {
    Log::Info("_AutoSave");
    if (!_gameProgress.Dirty()) return;
    SaveProgressToDisk_();
    SaveToCloud_();
}

void GameManager::SaveProgress() {
    Log::Info("SaveProgress");
    SaveProgressToDisk_();
    SaveToCloud_();
}

void GameManager::SaveProgressToDisk_() {
    if (!_gameProgress.SaveToDisk(_store)) ShowSaveFault_("Progress", "The game tries again at the next save.");
}

void GameManager::ShowSaveFault_(std::string_view what, std::string_view next) {
    std::string detail = _store.LastFault().empty() ? std::string("The store cannot be written") : _store.LastFault();
    detail[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(detail[0])));
    detail.append(". ").append(next);
    Log::Warning("{0} could not be saved: {1}", what, _store.LastFault());
    // Leaving a game saves twice in one frame; the player hears of it once.
    const std::int64_t frame = _world.time().frameCount;
    if (_showNotice && frame != _lastNoticeFrame) _showNotice(std::string(what) + " could not be saved", detail);
    _lastNoticeFrame = frame;
}

bool GameManager::SaveSettings() {
    if (_gameSettings.SaveToDisk(_store)) return true;
    ShowSaveFault_("Settings", "Change them again to try once more.");
    return false;
}

bool GameManager::RecordScore(std::int64_t score) {
    if (score <= _bestScore) return false;
    _bestScore = score;
    if (!SaveBestScore(_store, score)) ShowSaveFault_("Best score", "The game tries again at the next best score.");
    return true;
}

bool GameManager::SaveBeforeExit(std::string* why) {
    if (!_gameProgress.Dirty() || _gameProgress.SaveToDisk(_store)) return true;
    if (why != nullptr) *why = _store.LastFault();
    return false;
}

bool GameManager::SaveKeyBindings(const KeyBindings& bindings) {
    if (InputSystem* input = InputSystem::Of(_world)) input->SetKeyBindings(bindings);
    return zo::SaveKeyBindings(_store, bindings);
}

void GameManager::BuyShip(const ShipInfo& shipInfo) {
    if (_buyingShip) return;
    _buyingShip = true;
    // Cleared on every path out, so that no failure can leave purchases locked for the run.
    struct ClearFlag {
        bool& flag;
        ~ClearFlag() { flag = false; }
    } clearFlag{_buyingShip};
    Log::Info("Buying ship: {0}", shipInfo);
    const auto& ships = _gameProgress.Ships();
    const bool owned =
        std::any_of(ships.begin(), ships.end(), [&](const ShipStatsRef& s) { return s->Id() == shipInfo.Id; });
    if (owned) {
        Log::Info("Buying ship aborted, is owned");
    } else if (_gameProgress.Coins() < shipInfo.Value) {
        Log::Info("Buying ship aborted, need more coins: coins = {0}, ShipValue = {1}", _gameProgress.Coins(),
                  shipInfo.Value);
    } else {
        _gameProgress.AddCoins(PaymentFor(shipInfo.Value));
        _gameProgress.AddShip(std::make_shared<const ShipStats>(shipInfo.Id, shipInfo.Name, 1, shipInfo.Damage,
                                                                shipInfo.Health, shipInfo.Shield));
        AutoSave_();
    }
}

}  // namespace zo
