// Touch phases frame by frame from touch events.
#include "platform/input/touch_tracker.h"

#include <gtest/gtest.h>

namespace zo {
namespace {

using P = TouchPhase;

// Gives the phases in the tracker's own order, so comparing the list checks the number of touches
// as well.
std::vector<P> Phases(const TouchTracker& t) {
    std::vector<P> out;
    for (const Touch& touch : t.Touches()) out.push_back(touch.phase);
    return out;
}

// Follows one finger over four frames. BeginFrame has to open each frame: it turns a begun or
// moved touch into a resting one and clears its movement.
TEST(TouchTracker, ATouchBeginsMovesRestsAndEndsForExactlyOneFrame) {
    TouchTracker t;
    t.BeginFrame();
    t.Apply(0, P::Began, {10, 10});
    EXPECT_EQ(Phases(t), std::vector<P>{P::Began});
    t.BeginFrame();
    EXPECT_EQ(Phases(t), std::vector<P>{P::Stationary});
    t.Apply(0, P::Moved, {15, 10});
    t.Apply(0, P::Moved, {20, 12});  // moves within a frame add up
    ASSERT_EQ(t.Touches().size(), 1u);
    EXPECT_EQ(t.Touches()[0].phase, P::Moved);
    EXPECT_EQ(t.Touches()[0].position, (Vec2{20, 12}));
    // The movement is counted from where the frame started: 20,12 less 10,10.
    EXPECT_EQ(t.Touches()[0].deltaPosition, (Vec2{10, 2}));
    t.BeginFrame();
    EXPECT_EQ(t.Touches()[0].deltaPosition, (Vec2{0, 0}));
    t.Apply(0, P::Moved, {20, 12});
    EXPECT_EQ(Phases(t), std::vector<P>{P::Stationary}) << "a move to the same place is no move";
    t.Apply(0, P::Ended, {21, 12});
    EXPECT_EQ(Phases(t), std::vector<P>{P::Ended});
    EXPECT_EQ(t.Touches()[0].position, (Vec2{21, 12}));
    // The ended touch stays readable until this call, so game code gets one frame in which to see
    // it.
    t.BeginFrame();
    EXPECT_TRUE(t.Touches().empty());
}

// Four events arrive in one frame but are shown over four, one phase each, so code that looks once
// per frame misses neither tap. The second tap reuses the finger and must wait until the first end
// has been shown.
TEST(TouchTracker, ATapWithinOneFrameShowsBeganThenEnded) {
    TouchTracker t;
    t.BeginFrame();
    t.Apply(0, P::Began, {5, 5});
    t.Apply(0, P::Ended, {6, 5});
    t.Apply(0, P::Began, {50, 50});  // waits behind the held-over end
    t.Apply(0, P::Ended, {50, 50});
    EXPECT_EQ(Phases(t), std::vector<P>{P::Began});
    t.BeginFrame();
    EXPECT_EQ(Phases(t), std::vector<P>{P::Ended});
    EXPECT_EQ(t.Touches()[0].position, (Vec2{6, 5}));
    t.BeginFrame();
    EXPECT_EQ(Phases(t), std::vector<P>{P::Began});
    EXPECT_EQ(t.Touches()[0].position, (Vec2{50, 50}));
    t.BeginFrame();
    EXPECT_EQ(Phases(t), std::vector<P>{P::Ended});
    t.BeginFrame();
    EXPECT_TRUE(t.Touches().empty());
}

// Touches are listed in the order they began, not by id: finger 1 stays ahead of finger 0.
TEST(TouchTracker, FingersKeepTheirOrderAndStrayEventsAreIgnored) {
    TouchTracker t;
    t.BeginFrame();
    t.Apply(3, P::Moved, {1, 1});
    t.Apply(3, P::Ended, {1, 1});
    EXPECT_TRUE(t.Touches().empty()) << "no touch from a move or end without a begin";
    t.Apply(1, P::Began, {1, 1});
    t.Apply(0, P::Began, {2, 2});
    t.BeginFrame();
    t.Apply(1, P::Canceled, {1, 1});
    t.Apply(0, P::Began, {9, 9});  // its end was lost: it moves there
    ASSERT_EQ(t.Touches().size(), 2u);
    EXPECT_EQ(t.Touches()[0].fingerId, 1);
    EXPECT_EQ(t.Touches()[0].phase, P::Canceled);
    EXPECT_EQ(t.Touches()[1].phase, P::Moved);
    EXPECT_EQ(t.Touches()[1].position, (Vec2{9, 9}));
    // A canceled touch leaves the list just as an ended one does, and the remaining finger moves
    // up to index 0.
    t.BeginFrame();
    ASSERT_EQ(t.Touches().size(), 1u);
    EXPECT_EQ(t.Touches()[0].fingerId, 0);
}

}  // namespace
}  // namespace zo
