// The notice over the screen: shown for a while, taking no input, replaced by a newer one.
#include "platform/widgets/notice_overlay.h"

#include <gtest/gtest.h>

namespace zo {
namespace {

TEST(NoticeOverlay, ShowsForItsSecondsWithoutTakingInput) {
    PlatformLayer layer;
    NoticeOverlay notice;
    layer.Add(notice);
    EXPECT_FALSE(notice.Showing());
    notice.Show("Progress could not be saved", "The disk is full.");
    EXPECT_TRUE(notice.Showing());
    EXPECT_EQ(layer.Front(), nullptr) << "the game keeps its input under a notice";
    layer.BeginFrame(NoticeOverlay::kShowSeconds - 0.5f);
    EXPECT_TRUE(notice.Showing());
    notice.Show("Settings could not be saved", "");  // a newer notice starts its time afresh
    layer.BeginFrame(NoticeOverlay::kShowSeconds - 0.5f);
    EXPECT_TRUE(notice.Showing());
    EXPECT_EQ(notice.title(), "Settings could not be saved");
    layer.BeginFrame(1.0f);
    EXPECT_FALSE(notice.Showing());
    layer.Remove(notice);
}

}  // namespace
}  // namespace zo
