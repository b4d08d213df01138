#pragma once
/// One run of the program over a data directory, as the program runs it (its runtime with every
/// component type, the physics layers, the input facility, the synthesised clips, the offline
/// game-services client and the game manager loading scenes through the scene loader), without a
/// window; and helpers that work its screens as a player does: clicks by name, keys, frames until
/// something holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/game_runtime.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/storage/key_value_store.h"
#include "platform/widgets/click_object.h"
#include "platform/widgets/text.h"
#include "services/game_manager.h"
#include "support/runtime_options.h"
#include "ui/scene_loader_controller.h"

namespace zo::test {

/// One run of the program over `dataDir`, started at the splash scene.
struct GameRun {
    GameRuntime runtime;
    World& world;
    InputSystem& input;
    KeyValueStore& store;

    explicit GameRun(const std::filesystem::path& dataDir)
        : runtime(OfflineRuntimeOptions(dataDir, 7)),
          world(runtime.world()),
          input(runtime.input()),
          store(runtime.store()) {
        runtime.Start("splash_scene");
    }

    void Frame() { runtime.Frame(); }
    /// Runs frames until `done` holds; false if it does not within `maxFrames`.
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    bool InScene(const char* scene, int maxFrames = 120) {
        return RunUntil([&] { return world.activeScene() == scene && !LoadingPanelShown(); }, maxFrames);
    }
    bool LoadingPanelShown() const {
        const GameObject* canvas = world.Find("canvas");
        if (!canvas) return false;
        for (const GameObject* child : canvas->children())
            if (child->name().starts_with("loading_panel") && child->activeSelf()) return true;
        return false;
    }
    /// Clicks a button as the player would, by its object's name, and lets the frame run.
    void Click(const char* name) {
        std::string error;
        EXPECT_TRUE(ClickObject(world, name, &error)) << error;
        Frame();
    }
    std::string TextOf(const char* name) const {
        const GameObject* object = world.Find(name);
        const Text* text = object ? object->GetComponent<Text>() : nullptr;
        return text ? text->text : "<no text " + std::string(name) + ">";
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    /// One press of a key: down in one frame, up in the next.
    void Key(const char* name) {
        input.Push(InputEvent::Key(name, true));
        Frame();
        input.Push(InputEvent::Key(name, false));
        Frame();
    }
};

}  // namespace zo::test
