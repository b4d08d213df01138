// The platforms' one fault-list syntax.
#include "platform/core/fault_list.h"

#include <gtest/gtest.h>

namespace zo {
namespace {

// A bare word becomes an entry with an empty value, and an empty list parses to no entries instead
// of failing.
TEST(FaultSpec, ReadsWordsAndPairsAndRefusesAnythingElse) {
    std::string error;
    const auto list = ParseFaultList("no-fill,open=fail,latency=30", &error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(*list, (std::vector<FaultEntry>{{"no-fill", ""}, {"open", "fail"}, {"latency", "30"}}));
    EXPECT_TRUE(ParseFaultList("", &error)->empty());
    for (const char* bad : {"open=", ",open=fail", "open=fail,", "Open=fail", "open=fail=x", "a b", "open;fail"}) {
        EXPECT_FALSE(ParseFaultList(bad, &error)) << bad;
        EXPECT_NE(error.find("bad fault entry"), std::string::npos) << bad;
    }
    EXPECT_EQ(ParseLatencyFrames("0"), 0);
    EXPECT_EQ(ParseLatencyFrames("36000"), 36000);
    // 36000 is the highest latency accepted and 36001 the first refused; no digits, a minus sign,
    // trailing letters or a number beyond 32 bits fail too.
    for (const char* bad : {"", "-1", "36001", "3x", "99999999999"}) EXPECT_FALSE(ParseLatencyFrames(bad)) << bad;
}

}  // namespace
}  // namespace zo
