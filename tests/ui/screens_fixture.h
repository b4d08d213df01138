#pragma once
/// A world over the small scenes of tests/data/screens with the game manager wired the way the
/// program wires it (scene changes through the live scene loader), a fresh key-value store, the
/// scripted game-services client and a capture of the log; helpers to build the main screen's
/// parts in code.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "combat/combat_components.h"
#include "combat/gun.h"
#include "combat/player.h"
#include "input/input_components.h"
#include "input/input_controller.h"
#include "platform/core/core_components.h"
#include "platform/core/log.h"
#include "platform/core/rigidbody.h"
#include "platform/core/world.h"
#include "platform/input/input_components.h"
#include "platform/input/input_system.h"
#include "platform/render/render_components.h"
#include "platform/render/sprite_renderer.h"
#include "platform/storage/key_value_store.h"
#include "platform/widgets/button.h"
#include "platform/widgets/text.h"
#include "platform/widgets/widget_components.h"
#include "progress/ship_info.h"
#include "services/game_manager.h"
#include "support/scripted_game_services_client.h"
#include "support/temp_dir.h"
#include "ui/scene_loader_controller.h"
#include "ui/ship_selector.h"
#include "ui/ui_components.h"

namespace zo::test {

inline void RegisterScreenTestComponents() {
    RegisterCoreComponents();
    RegisterRenderComponents();
    RegisterWidgetComponents();
    RegisterInputComponents();
    RegisterCombatComponents();
    RegisterGameInputComponents();
    RegisterUiComponents();
}

struct ScreensFixture : ::testing::Test {
    TempDir dir{"screens"};
    std::optional<KeyValueStore> store = KeyValueStore::Open(dir.path());
    World world{WorldSettings{ZO_TEST_DATA_DIR "/screens", 1}};
    ScriptedGameServicesClient client{world.platformQueue()};
    InputSystem input{world};
    LogCapture log;

    ScreensFixture() {
        RegisterScreenTestComponents();
        GameManagerLinks links;
        links.LoadThroughSceneLoader = LoadThroughSceneLoader;
        GameManager::Configure(world, *store, client, std::move(links));
    }
    ~ScreensFixture() override { GameManager::Shutdown(); }

    GameManager& gm() { return GameManager::Instance(); }
    GameProgress& progress() { return gm().GameProgress(); }

    /// One frame of the program (the client's results come at its end).
    void Frame() { world.Step(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    /// Runs frames until `done` holds (checked before each frame); false after `maxFrames`.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 120) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    /// One press of a key: down in one frame, up in the next.
    void Key(const char* name) {
        input.Push(InputEvent::Key(name, true));
        Frame();
        input.Push(InputEvent::Key(name, false));
        Frame();
    }

    /// A ship template as the content authors one: a Player with a body and an input controller,
    /// and two guns on child objects.
    GameObject& MakeShipTemplate(const std::string& name) {
        GameObject& ship = world.CreateTemplate(name);
        ship.SetTag("Player");
        ship.AddComponent<Rigidbody2D>();
        ship.AddComponent<Player>();
        ship.AddComponent<InputController>();
        for (const char* gunName : {"gun_left", "gun_right"}) {
            Gun& gun = world.CreateTemplate(gunName, &ship).AddComponent<Gun>();
            gun.Level = 1.0f;
            gun.MaxLevel = 4.0f;
            gun.BulletScale = {1.0f, 1.5f};
        }
        return ship;
    }
    /// A catalogue entry made in code, with its own ship template.
    std::shared_ptr<const ShipInfo> MakeEntry(const std::string& id, std::int32_t value) {
        auto info = std::make_shared<ShipInfo>();
        info->Id = id;
        info->Name = "Ship " + id;
        info->Value = value;
        info->Template = &MakeShipTemplate(id + "_ship");
        info->Damage = 12;
        info->Health = 110;
        info->Shield = 5;
        return info;
    }
};

}  // namespace zo::test
