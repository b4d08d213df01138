/*
 * Checks a queue that holds handlers until Pump, which stands for one frame and returns how many
 * it ran. Handlers run in the order they were posted, and one posted by a running handler waits
 * for a later Pump.
 */
#include "platform/services/result_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zo {
namespace {

TEST(ResultQueue, DeliversInOrderAndDefersWhatHandlersPost) {
    ResultQueue queue;
    std::vector<std::string> got;
    queue.Post([&] {
        got.push_back("first");
        queue.Post([&] { got.push_back("follow-up"); });
    });
    queue.Post([&] { got.push_back("second"); });
    queue.Post(nullptr);  // ignored

    EXPECT_EQ(queue.Pending(), 2u);
    EXPECT_EQ(queue.Pump(), 2u);
    EXPECT_EQ(got, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(queue.Pending(), 1u);  // the follow-up waits for the next frame
    EXPECT_EQ(queue.Pump(), 1u);
    EXPECT_EQ(got.back(), "follow-up");
    EXPECT_EQ(queue.Pump(), 0u);
}

TEST(ResultQueue, ADelayedResultComesThatManyFramesLaterInItsTurn) {
    ResultQueue queue;
    std::vector<std::string> got;
    queue.Post([&] { got.push_back("third frame"); }, 3);
    queue.Post([&] { got.push_back("next frame"); }, 0);  // never inside the call
    EXPECT_EQ(queue.Pump(), 1u);
    EXPECT_EQ(queue.Pump(), 0u);
    // Two pumps have passed, so a delay of 1 falls due on the third, together with the handler
    // posted first with a delay of 3. The earlier post runs first.
    queue.Post([&] { got.push_back("also third"); }, 1);
    EXPECT_EQ(queue.Pump(), 2u);
    EXPECT_EQ(got, (std::vector<std::string>{"next frame", "third frame", "also third"}));
}

}  // namespace
}  // namespace zo
