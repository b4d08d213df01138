/*
 * Runs coroutines owned by a component inside a World and counts whole steps to see when each wait
 * ends. Runner's coroutines append to its steps list as they get past a wait, and FramesUntil
 * steps the world until that list reaches a given length, so the returned number is the length of
 * the wait in frames. The expected numbers rest on a step of 1/60 second.
 */
#include "platform/core/routine.h"

#include <gtest/gtest.h>

#include "support/test_components.h"

namespace zo {
namespace {

class Runner : public Component {
    ZO_COMPONENT(Runner, Component)
public:
    std::vector<std::string> steps;
    Routine Waits(float game, float real) {
        steps.push_back("begin");
        co_await WaitGameSeconds(game);
        steps.push_back("game");
        co_await WaitRealSeconds(real);
        steps.push_back("real");
        co_await NextFrame();
        steps.push_back("end");
    }
    Routine Outer() {
        steps.push_back("outer");
        // Inner runs up to its own wait inside StartCoroutine; this routine goes on only after
        // Inner has finished.
        co_await StartCoroutine(Inner());
        steps.push_back("after inner");
    }
    Routine Inner() {
        co_await WaitGameSeconds(0.5f);
        steps.push_back("inner");
    }
    Routine Forever() {
        // The loop below never ends by itself, so this destructor runs when the suspended
        // coroutine is destroyed. It writes through a pointer into steps, so that has to happen
        // while the component still exists.
        struct Guard {
            std::vector<std::string>* s;
            ~Guard() { s->push_back("cleaned up"); }
        } guard{&steps};
        for (;;) co_await NextFrame();
    }
};

// Returns 0 without stepping if the list is already long enough, and stops after limit steps so
// that a wait that never ends cannot hang the test.
int FramesUntil(World& w, const std::vector<std::string>& steps, std::size_t count, int limit = 1000) {
    int frames = 0;
    while (steps.size() < count && frames < limit) {
        w.Step();
        ++frames;
    }
    return frames;
}

TEST(Routines, FirstStepRunsInsideTheStartingCall) {
    World w;
    auto& r = w.CreateObject("o").AddComponent<Runner>();
    r.StartCoroutine(r.Waits(1.0f, 1.0f));
    EXPECT_EQ(r.steps, std::vector<std::string>{"begin"});
}

TEST(Routines, GameWaitsFreezeAtTimeScaleZeroRealWaitsDoNot) {
    World w;
    auto& r = w.CreateObject("o").AddComponent<Runner>();
    r.StartCoroutine(r.Waits(1.0f, 0.5f));
    EXPECT_EQ(FramesUntil(w, r.steps, 2), 60) << "one second of game time is 60 frames";
    w.time().timeScale = 0.0f;
    EXPECT_EQ(FramesUntil(w, r.steps, 3), 30) << "real time runs while the game is frozen";
    EXPECT_EQ(FramesUntil(w, r.steps, 4), 1);

    auto& frozen = w.CreateObject("p").AddComponent<Runner>();
    frozen.StartCoroutine(frozen.Waits(0.1f, 0.1f));
    EXPECT_EQ(FramesUntil(w, frozen.steps, 2, 300), 300) << "never resumes at time scale 0";
}

TEST(Routines, AwaitingAnotherRoutine) {
    World w;
    auto& r = w.CreateObject("o").AddComponent<Runner>();
    r.StartCoroutine(r.Outer());
    EXPECT_EQ(r.steps, std::vector<std::string>{"outer"});
    FramesUntil(w, r.steps, 3);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"outer", "inner", "after inner"}));
}

TEST(Routines, EndWithTheirObject) {
    World w;
    GameObject& o = w.CreateObject("o");
    auto& r = o.AddComponent<Runner>();
    std::vector<std::string> observed;
    r.StartCoroutine(r.Forever());
    w.Step();
    EXPECT_EQ(w.routines().Count(), 1u);
    // The component's steps die with it; watch the count instead.
    w.Destroy(o);
    w.Step();
    EXPECT_EQ(w.routines().Count(), 0u);
}

TEST(Routines, ThreeSecondWaitEndsOnFrame180) {
    World w;
    auto& r = w.CreateObject("o").AddComponent<Runner>();
    r.StartCoroutine(r.Waits(3.0f, 100.0f));
    // 3 s at 60 frames a second is 180 steps; ending one frame early or late fails.
    EXPECT_EQ(FramesUntil(w, r.steps, 2), 180);
}

}  // namespace
}  // namespace zo
