/*
 * Checks the camera shake by reading the camera's draw offset after each world step. The static
 * calls act on the fixture's shake component, whose strength and durations set the limits.
 */
#include "audio/screen_shake.h"

#include <gtest/gtest.h>

#include "platform/core/camera.h"
#include "platform/core/world.h"

namespace zo {
namespace {

struct ShakeFixture : ::testing::Test {
    World world;
    GameObject& cameraObject = world.CreateObject("main_camera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    ScreenShake& shake = cameraObject.AddComponent<ScreenShake>();
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }
};

TEST_F(ShakeFixture, TheDeathShakeRunsOnRealTimeAndMovesOnlyThePicture) {
    const Vec3 worldPointAtCentre = camera.ViewportToWorldPoint({0.5f, 0.5f, 0.0f});
    world.time().timeScale = 0.0f;  // the game is over
    ScreenShake::Death();
    float largest = 0.0f;
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        // The offset varies from frame to frame, so the largest of twenty is kept.
        largest = std::max(largest, camera.drawOffset.Length());
        EXPECT_EQ(camera.ViewportToWorldPoint({0.5f, 0.5f, 0.0f}), worldPointAtCentre)
            << "the camera's conversions do not shake";
    }
    EXPECT_GT(largest, 0.05f);
    // The diagonal of a square is about 1.4142 times its side, so 1.415 leaves a little for
    // rounding.
    EXPECT_LE(largest, shake.DeathStrength * 1.415f) << "at most the strength along each axis";
    Frames(60);  // past DeathSeconds
    EXPECT_EQ(camera.drawOffset, (Vec2{0.0f, 0.0f}));
}

TEST_F(ShakeFixture, AHitDoesNotCutTheDeathShakeShort) {
    ScreenShake::Death();
    Frames(3);
    ScreenShake::Hit();
    // For example, 0.25 seconds would give 15 + 2 = 17 frames, just past the hit's end.
    Frames(static_cast<int>(shake.HitSeconds * 60.0f) + 2);
    EXPECT_GT(camera.drawOffset.Length(), 0.0f) << "still shaking from the death";
}

}  // namespace
}  // namespace zo
