#pragma once
// A real World (with the small scenes of tests/data/services), a real key-value store in a fresh
// temporary directory, the scripted game-services client and a capture of the log, wired into the
// GameManager the way the program wires them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/storage/key_value_store.h"
#include "services/game_manager.h"
#include "services/service_ids.h"
#include "support/scripted_game_services_client.h"
#include "support/temp_dir.h"

namespace zo::test {

class GameManagerTest : public ::testing::Test {
protected:
    GameManagerTest() : dir("game_manager"), world(WorldSettings{ZO_TEST_DATA_DIR "/services", 1}) {
        std::string error;
        opened = KeyValueStore::Open(dir.path(), &error, {.busyTimeout = {}});
        if (!opened) ADD_FAILURE() << error;
        const std::optional<ServiceIds> shipped = LoadServiceIds(ZO_ASSETS_DIR, &error);
        if (!shipped) ADD_FAILURE() << error;
        if (shipped) ids = shipped->GameServices;
        world.LoadSceneNow("splash_scene");
    }
    ~GameManagerTest() override { GameManager::Shutdown(); }

    /// Wires the manager; `withLoader` gives it a scene loader that records what it was asked.
    void Configure(bool withLoader = false) {
        GameManagerLinks links;
        links.Ids = ids;
        if (withLoader)
            links.LoadThroughSceneLoader = [this](Scenes scene) {
                loaderCalls.push_back(scene);
                return true;
            };
        links.CaptureScreen = [this] {
            ++captures;
            return screen;
        };
        links.ShowNotice = [this](std::string_view title, std::string_view detail) {
            notices.push_back(std::string(title) + " | " + std::string(detail));
        };
        GameManager::Configure(world, store(), client, std::move(links));
        _configured = true;
    }
    /// The manager, configured (without a loader) on first use.
    GameManager& gm() {
        if (!_configured) Configure();
        return GameManager::Instance();
    }
    /// One frame of the program (the client's results come at its end).
    void Frame() { world.Step(); }
    /// Signs in through the scripted client and answers the cloud read that follows with the
    /// client's cloudData; clears the log and the recorded requests afterwards.
    void SignIn() {
        gm().Authenticate();
        client.AnswerSignIn(SignInStatus::Success);
        Frame();
        client.AnswerOpen(SavedGameRequestStatus::Success);
        Frame();
        client.AnswerRead(SavedGameRequestStatus::Success);
        Frame();
        ASSERT_TRUE(gm().Authenticated());
        log.Clear();
        client.requests.clear();
    }
    KeyValueStore& store() { return *opened; }
    std::string Stored(std::string_view key) { return store().GetString(key); }

    TempDir dir;
    std::optional<KeyValueStore> opened;
    World world;
    ScriptedGameServicesClient client{world.platformQueue()};
    GPGSIds ids;
    std::vector<Scenes> loaderCalls;
    Image screen{4, 2, Rgba8{10, 20, 30, 255}};
    int captures = 0;
    std::vector<std::string> notices;  // title | detail
    LogCapture log;

private:
    bool _configured = false;
};

}  // namespace zo::test
