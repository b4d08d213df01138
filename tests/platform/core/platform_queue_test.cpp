#include "platform/core/platform_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace zo {
namespace {

using Lines = std::vector<std::string>;

// Runs what it is given in its next Update.
class Poster : public Component {
    ZO_COMPONENT(Poster, Component)
public:
    std::function<void()> post;
    void Update() override {
        if (post) std::exchange(post, nullptr)();
    }
};

// Deliveries run in the last phase of the frame they are due in, after drawing, never inside the
// posting call; by frame, then in posting order.
TEST(PlatformQueue, DeliversAtTheEndOfTheDueFrameInOrder) {
    World world;
    Lines got;
    struct Drawer : FrameSystem {
        Lines& got;
        explicit Drawer(Lines& g) : got(g) {}
        void Run(World&) override { got.push_back("draw"); }
    } drawer{got};
    world.systems().renderer = &drawer;
    PlatformQueue& queue = world.platformQueue();
    queue.Post([&] { got.push_back("two frames on"); }, 2);
    queue.Post([&] { got.push_back("first"); });
    queue.Post([&] { got.push_back("second"); }, -5);  // counts as 1
    queue.Post(nullptr);                               // ignored
    EXPECT_EQ(queue.Pending(), 3u);
    EXPECT_TRUE(got.empty());

    world.Step();  // frame 1: posted before it, so due in it
    EXPECT_EQ(got, (Lines{"draw", "first", "second"}));
    world.Step();
    EXPECT_EQ(queue.Pending(), 0u) << "posted before frame 1, two phases on: at the end of frame 2";
    EXPECT_EQ(got, (Lines{"draw", "first", "second", "draw", "two frames on"}));
}

TEST(PlatformQueue, WhatADeliveryPostsWaitsForTheNextFrame) {
    World world;
    Lines got;
    PlatformQueue& queue = world.platformQueue();
    queue.Post([&] {
        got.push_back("answer");
        queue.Post([&] { got.push_back("follow-up"); });
    });
    world.Step();
    EXPECT_EQ(got, (Lines{"answer"}));
    EXPECT_EQ(queue.Pending(), 1u);
    world.Step();
    EXPECT_EQ(got, (Lines{"answer", "follow-up"}));
}

// Posted by an Update of frame F, N phases on: at the end of frame F + N - 1. Posted between
// frames F and F + 1: at the end of frame F + N. Equal due frames go in posting order.
TEST(PlatformQueue, LatencyCountsPhasesFromThePost) {
    World world;
    std::vector<std::pair<std::string, std::int64_t>> got;
    auto note = [&](std::string what) {
        return [&got, &world, what] { got.emplace_back(what, world.time().frameCount); };
    };
    Poster& p = world.CreateObject("poster").AddComponent<Poster>();
    world.Step();
    world.Step();
    world.platformQueue().Post(note("between, 3"), 3);
    world.platformQueue().Post(note("between, 1"));
    p.post = [&] {
        world.platformQueue().Post(note("update, 1"));
        world.platformQueue().Post(note("update, 2"), 2);
    };
    for (int i = 0; i < 4; ++i) world.Step();
    using Got = std::vector<std::pair<std::string, std::int64_t>>;
    EXPECT_EQ(got, (Got{{"between, 1", 3}, {"update, 1", 3}, {"update, 2", 4}, {"between, 3", 5}}));
}

// Several phases on, a delivery still keeps its turn among those posted later for the same frame.
TEST(PlatformQueue, ALaterPostForTheSameFrameComesAfter) {
    World world;
    Lines got;
    world.platformQueue().Post([&] { got.push_back("third frame"); }, 3);
    world.platformQueue().Post([&] { got.push_back("first frame"); }, 0);
    world.Step();
    world.Step();
    world.platformQueue().Post([&] { got.push_back("also third"); });
    world.Step();
    EXPECT_EQ(got, (Lines{"first frame", "third frame", "also third"}));
}

TEST(PlatformChannel, DropsWhatIsStillWaitingWhenItGoes) {
    World world;
    Lines got;
    auto channel = std::make_unique<PlatformChannel>(world.platformQueue());
    channel->Post([&] { got.push_back("dropped"); });
    world.platformQueue().Post([&] { got.push_back("kept"); });
    EXPECT_EQ(channel->Pending(), 1u);
    channel.reset();
    world.Step();
    EXPECT_EQ(got, (Lines{"kept"}));
    EXPECT_EQ(world.platformQueue().Pending(), 0u);

    // A channel may outlive the world whose queue it posted to.
    auto other = std::make_unique<World>();
    PlatformChannel late(other->platformQueue());
    late.Post([&] { got.push_back("never"); });
    other.reset();
    EXPECT_EQ(got, (Lines{"kept"}));
}

}  // namespace
}  // namespace zo
