// The splash as a drawn run shows it: held over the main screen until it has been seen for a
// while, taking the presses meant for what is behind it, and ended early by a key.
#include <gtest/gtest.h>

#include "app/game_runtime.h"
#include "platform/input/input_system.h"
#include "platform/widgets/platform_layer.h"
#include "support/runtime_options.h"
#include "support/temp_dir.h"

namespace zo {
namespace {

TEST(SplashHold, TheSplashCoversTheMainScreenUntilSeenAndAKeyEndsItEarly) {
    test::TempDir dir("splash");
    // Offline, the sign-in answers at once.
    GameRuntimeOptions options = test::OfflineRuntimeOptions(dir.path(), GameRuntimeOptions{}.seed);
    options.drawing.emplace();
    GameRuntime runtime(options);
    World& world = runtime.world();
    InputSystem& input = runtime.input();
    runtime.Start("splash_scene");
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) runtime.Frame();
    };

    frames(20);
    ASSERT_EQ(world.activeScene(), "main_scene") << "the main scene is not held back";
    ASSERT_NE(runtime.platformLayer().Front(), nullptr) << "the splash's picture is held over it";
    input.Push(InputEvent::ClickOn("play_button"));
    frames(10);
    EXPECT_EQ(world.activeScene(), "main_scene") << "PLAY, unseen behind the splash, is not pressed";

    input.Push(InputEvent::Key("Return", true));
    runtime.Frame();
    input.Push(InputEvent::Key("Return", false));
    runtime.Frame();
    EXPECT_EQ(runtime.platformLayer().Front(), nullptr) << "a key ends the hold";
    EXPECT_LT(world.time().realtimeSinceStartup, 1.0);
    frames(10);
    EXPECT_EQ(world.activeScene(), "main_scene") << "the key that ends the hold does nothing else";
    input.Push(InputEvent::ClickOn("play_button"));
    frames(20);
    EXPECT_EQ(world.activeScene(), "endless_scene");
}

}  // namespace
}  // namespace zo
