/*
 * Checks easing curves at sample points, then runs tweens inside a World and counts steps of 1/60
 * second. A tween belongs to a target object, advances in game or real time as its last option
 * says, and reports through callbacks that write to the test's local variables.
 */
#include "platform/core/tween.h"

#include <gtest/gtest.h>

#include "support/test_components.h"

namespace zo {
namespace {

TEST(Tweens, EasedValuesAtSamplePoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The Spring formula at 0.5 comes to about (0.721 * 0.218 + 0.5) * 1.6 = 1.051, so the curve
    // is already past its end value half way through.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::Spring, 0.0f, 0.0f},
        {Ease::Spring, 1.0f, 1.0f},
        // (sin(0.5π(0.2 + 2.5·0.125))·0.5^2.2 + 0.5)·1.6
        {Ease::Spring, 0.5f, (std::sin(0.5f * kPi * (0.2f + 2.5f * 0.125f)) * std::pow(0.5f, 2.2f) + 0.5f) * 1.6f},
        {Ease::EaseOutElastic, 0.0f, 0.0f},
        {Ease::EaseOutElastic, 1.0f, 1.0f},
        {Ease::EaseInOutElastic, 0.5f, 0.5f},
        {Ease::EaseInOutElastic, 1.0f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4f) << static_cast<int>(c.ease) << " at " << c.t;
    EXPECT_GT(Evaluate(Ease::Spring, 0.6f), 1.0f) << "spring overshoots";
    EXPECT_GT(Evaluate(Ease::EaseOutElastic, 0.2f), 1.0f) << "elastic overshoots";
}

TEST(Tweens, GameTimeTweenFreezesRealTimeTweenRuns) {
    World w;
    GameObject& a = w.CreateObject("a");
    GameObject& b = w.CreateObject("b");
    bool aDone = false, bDone = false;
    a.SetLocalScale({0, 0, 0});
    b.SetLocalScale({0, 0, 0});
    w.tweens().Scale(a, Vec3::One(), {0.3f, Ease::Linear, false}, [&] { aDone = true; });
    w.tweens().Scale(b, Vec3::One(), {0.3f, Ease::Linear, true}, [&] { bDone = true; });
    w.time().timeScale = 0.0f;
    for (int i = 0; i < 17; ++i) w.Step();
    EXPECT_FALSE(bDone);
    w.Step();
    EXPECT_TRUE(bDone) << "0.3 s of real time is 18 frames";
    EXPECT_EQ(b.localScale(), Vec3::One());
    EXPECT_FALSE(aDone);
    EXPECT_EQ(a.localScale(), Vec3::Zero());
    // None of the frozen frames counted for this tween, so it still needs its full 0.3 * 60 = 18
    // steps.
    w.time().timeScale = 1.0f;
    for (int i = 0; i < 18; ++i) w.Step();
    EXPECT_TRUE(aDone);
}

TEST(Tweens, DestroyedTargetGetsNoCompletion) {
    World w;
    GameObject& a = w.CreateObject("a");
    bool done = false;
    float last = -1.0f;
    w.tweens().Value(
        a, 0.0f, 1.0f, {0.2f, Ease::Spring, false}, [&](float v) { last = v; }, [&] { done = true; });
    w.Step();
    w.Step();
    EXPECT_GT(last, 0.0f);
    w.Destroy(a);
    // The tween would have ended after 0.2 * 60 = 12 frames, so 30 steps leave ample time for a
    // completion that must not come.
    for (int i = 0; i < 30; ++i) w.Step();
    EXPECT_FALSE(done);
    EXPECT_EQ(w.tweens().Count(), 0u);
}

TEST(Tweens, LaterValueTweenEndsLast) {
    World w;
    GameObject& a = w.CreateObject("a");
    float value = 0.0f;
    w.tweens().Value(a, 0.0f, 0.8f, {0.2f, Ease::Spring, false}, [&](float v) { value = v; });
    for (int i = 0; i < 3; ++i) w.Step();
    // Both tweens write the same variable. The first would end on 0.8 at frame 12, the second
    // starts after frame 3 and ends at frame 15, so 0.3 must be what remains.
    w.tweens().Value(a, value, 0.3f, {0.2f, Ease::Spring, false}, [&](float v) { value = v; });
    for (int i = 0; i < 20; ++i) w.Step();
    EXPECT_FLOAT_EQ(value, 0.3f);
}

}  // namespace
}  // namespace zo
