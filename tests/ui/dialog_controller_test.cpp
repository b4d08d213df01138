#include "ui/dialog_controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/world.h"
#include "platform/widgets/ui_image.h"

namespace zo {
namespace {

// 0.3 s of real time: a tween made in a frame steps from the next one, so it ends 18 frames later.
constexpr int kAnimationFrames = 18;

// A dialog object with its "content" child, created inactive like the scene's dialogs.
struct DialogFixture : ::testing::Test {
    World world;
    GameObject& dialogObject = world.CreateObject("pause_dialog");
    GameObject& content = world.CreateObject("content", &dialogObject);
    DialogController& dialog = AddInactive();

    DialogController& AddInactive() {
        // Inactive from the start: the dialog is created (Awake) by the first Show.
        dialogObject.SetActive(false);
        world.time().timeScale = 0.0f;  // the game is paused: dialogs must still animate
        return dialogObject.AddComponent<DialogController>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }
};

TEST_F(DialogFixture, OpensInRealTimeFromNothingToTheDialogsOwnScale) {
    dialogObject.SetLocalScale({2.0f, 2.0f, 1.0f});  // the size the content grows to, read by Show's Awake
    dialog.Show();
    EXPECT_TRUE(dialogObject.activeSelf());
    EXPECT_EQ(content.localScale(), Vec3::Zero());
    Frames(kAnimationFrames - 1);
    EXPECT_NE(content.localScale(), (Vec3{2.0f, 2.0f, 1.0f}));
    Frames(1);
    EXPECT_EQ(content.localScale(), (Vec3{2.0f, 2.0f, 1.0f}));
    EXPECT_EQ(world.tweens().Count(), 0u);
}

TEST_F(DialogFixture, OpensWithASpringThatRunsAheadAndOvershoots) {
    dialog.Show();
    float largest = 0.0f;
    for (int f = 1; f <= kAnimationFrames; ++f) {
        Frames(1);
        largest = std::max(largest, content.localScale().x);
        if (f == kAnimationFrames / 2) {
            EXPECT_GT(content.localScale().x, 0.8f) << "far ahead of a straight line";
        }
    }
    EXPECT_GT(largest, 1.02f) << "swings past its size before it settles";
    EXPECT_EQ(content.localScale().x, 1.0f);
}

TEST_F(DialogFixture, ClosesInRealTimeAndRunsItsCompletionAfterBecomingInactive) {
    dialog.Show();
    Frames(kAnimationFrames);
    int completions = 0;
    bool inactiveWhenCompleted = false;
    dialog.Hide([&] {
        ++completions;
        inactiveWhenCompleted = !dialogObject.activeSelf();
    });
    Frames(kAnimationFrames - 1);
    EXPECT_TRUE(dialogObject.activeSelf()) << "active for the whole closing animation";
    EXPECT_EQ(completions, 0);
    Frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(inactiveWhenCompleted);
    EXPECT_EQ(content.localScale(), Vec3::Zero());
    Frames(30);
    EXPECT_EQ(completions, 1);
}

TEST_F(DialogFixture, ShowWhileClosingKeepsTheDialogOpenAndDropsTheClose) {
    dialog.Show();
    Frames(kAnimationFrames);
    bool closed = false;
    dialog.Hide([&] { closed = true; });
    Frames(5);
    dialog.Show();
    Frames(kAnimationFrames * 2);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(dialogObject.activeSelf());
    EXPECT_EQ(content.localScale(), Vec3::One());
}

TEST_F(DialogFixture, HideWhileOpeningEndsHiddenAndHideWithoutStepIsFine) {
    dialog.Show();
    Frames(5);
    dialog.Hide();
    Frames(kAnimationFrames);
    EXPECT_FALSE(dialogObject.activeSelf());
    EXPECT_EQ(content.localScale(), Vec3::Zero());
}

TEST_F(DialogFixture, DestroyedDialogRunsNoCompletion) {
    dialog.Show();
    Frames(kAnimationFrames);
    bool completed = false;
    dialog.Hide([&] { completed = true; });
    world.Destroy(dialogObject);
    Frames(kAnimationFrames + 2);
    EXPECT_FALSE(completed);
}

TEST_F(DialogFixture, ClosingNeverTurnsTheContentInsideOut) {
    dialog.Show();
    Frames(kAnimationFrames);
    dialog.Hide();
    for (int i = 0; i < kAnimationFrames; ++i) {
        Frames(1);
        const Vec3 scale = content.localScale();
        ASSERT_GE(scale.x, 0.0f) << "frame " << i;
        ASSERT_GE(scale.y, 0.0f) << "frame " << i;
    }
    EXPECT_EQ(content.localScale(), Vec3::Zero());
}

// The backdrop beside the content keeps its size and fades to its authored opacity and back.
TEST(DialogBackdrop, FadesWithTheContentInsteadOfScaling) {
    World world;
    GameObject& dialogObject = world.CreateObject("options_dialog");
    GameObject& dim = world.CreateObject("dim", &dialogObject);
    UiImage& image = dim.AddComponent<UiImage>();
    image.color = Color{0.0f, 0.0f, 0.0f, 0.75f};
    world.CreateObject("content", &dialogObject);
    dialogObject.SetActive(false);
    DialogController& dialog = dialogObject.AddComponent<DialogController>();
    dialog.Show();
    EXPECT_FLOAT_EQ(image.color.a, 0.0f);
    float previous = 0.0f;
    for (int i = 0; i < kAnimationFrames; ++i) {
        world.Step();
        EXPECT_GE(image.color.a, previous);
        previous = image.color.a;
        EXPECT_EQ(dim.localScale(), Vec3::One());
    }
    EXPECT_FLOAT_EQ(image.color.a, 0.75f);
    dialog.Hide();
    for (int i = 0; i < kAnimationFrames; ++i) world.Step();
    EXPECT_FLOAT_EQ(image.color.a, 0.0f);
    EXPECT_FALSE(dialogObject.activeSelf());
    dialog.Show();  // opens again to the authored opacity, not to the faded one
    for (int i = 0; i < kAnimationFrames; ++i) world.Step();
    EXPECT_FLOAT_EQ(image.color.a, 0.75f);
}

}  // namespace
}  // namespace zo
