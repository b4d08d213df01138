/*
 * Checks that the in-game display turns the values it is given into the right texts, bar
 * positions, colours and open dialogs. Each test calls MakeHud, which builds the widgets, fills
 * the fixture's pointers to them and returns the controller; before that call the pointers are
 * null. A test then calls the controller, steps the world with Frames and reads the widgets. Bars
 * animate on game time and dialogs on real time, so a time scale of zero holds a moving bar still
 * but not a dialog.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "hud_fixture.h"
#include "ui/number_format.h"

namespace zo {
namespace {

using HudTest = test::HudFixture;

// 0.2 s of game time is 12 frames (a tween steps from the frame after the one it was made in).
constexpr int kBarFrames = 12;

TEST_F(HudTest, ControlsPanelFollowsTheStoredControlMode) {
    for (const auto& [mode, shown] :
         {std::pair{ControlModeType::joystick, true}, std::pair{ControlModeType::touch, false}}) {
        SCOPED_TRACE(EnumName(mode));
        // A new manager has no settings loaded yet, so it reads the mode stored next when the
        // display first asks. Storing after MakeHud would be too late for the panel.
        GameManager::Shutdown();
        GameManager::Configure(world, *store, client, {});
        StoreControlMode(mode);
        GameUIController& hud = MakeHud();
        // On the second pass the first display is still in the world, so Instance must have moved
        // on to the new one.
        EXPECT_EQ(GameUIController::Instance.get(), &hud);
        EXPECT_EQ(controls->activeSelf(), shown);
        EXPECT_EQ(coins->text, "0") << "texts keep their authored contents until the first update";
        hud.SetJoystickActive(!shown);
        EXPECT_EQ(controls->activeSelf(), !shown);
    }
}

TEST_F(HudTest, CountersShowTheirFormats) {
    GameUIController& hud = MakeHud();
    // The expected texts are built with the separator in use, so the test passes whatever grouping
    // character that is.
    const std::string& sep = CurrentGroupSeparator();
    struct Case {
        std::int64_t value;
        std::string coins, score;
    };
    // The score is padded to ten digits but never cut: the last case has eleven and appears whole.
    // It is also too large for 32 bits.
    const Case cases[] = {
        {0, "0", "0000000000"},
        {1234, "1" + sep + "234", "0000001234"},
        {1234567, "1" + sep + "234" + sep + "567", "0001234567"},
        {12345678901, "12" + sep + "345" + sep + "678" + sep + "901", "12345678901"},
    };
    for (const Case& c : cases) {
        hud.UpdateCoinsText(c.value);
        hud.UpdateScoreText(c.value);
        EXPECT_EQ(coins->text, c.coins);
        EXPECT_EQ(score->text, c.score);
    }
    hud.UpdateWaveText(1);
    EXPECT_EQ(wave->text, "1");
    hud.UpdateWaveText(42);
    EXPECT_EQ(wave->text, "42");
}

TEST_F(HudTest, TwoBarUpdatesEndOnTheSecondValue) {
    GameUIController& hud = MakeHud();
    hud.UpdateHealthSlider(0.8f);
    // Three of the twelve frames, so the second update arrives while the first animation is still
    // running.
    Frames(3);  // 0.05 s
    const float between = health->value();
    EXPECT_LT(between, 1.0f) << "the bar moves on game time";
    hud.UpdateHealthSlider(0.6f);
    Frames(kBarFrames + 2);
    EXPECT_FLOAT_EQ(health->value(), 0.6f);
    // No tween may be left over, as one still heading for 0.8 would pull the bar away from 0.6.
    EXPECT_EQ(world.tweens().Count(), 0u);
}

TEST_F(HudTest, BarsMoveWithASpringThatRunsAheadAndOvershoots) {
    GameUIController& hud = MakeHud();
    hud.UpdateHealthSlider(0.5f);
    float lowest = 1.0f;
    for (int f = 1; f <= kBarFrames + 1; ++f) {
        Frames(1);
        lowest = std::min(lowest, health->value());
        if (f == kBarFrames / 2) {
            // Halfway through, a straight line from 1.0 to 0.5 would stand at 0.75; the spring
            // must already be below 0.6.
            EXPECT_LT(health->value(), 0.6f) << "far ahead of a straight line";
        }
    }
    EXPECT_LT(lowest, 0.49f) << "swings past the new value before it settles";
    EXPECT_FLOAT_EQ(health->value(), 0.5f);
}

TEST_F(HudTest, BarStandsStillWhileTimeIsStoppedAndMovesWhenItRestarts) {
    GameUIController& hud = MakeHud();
    hud.UpdateShieldSlider(-0.25f);  // a hit larger than what was left
    Frames(kBarFrames + 1);
    EXPECT_FLOAT_EQ(shield->value(), 0.0f) << "the slider clamps below its range";

    hud.UpdateHealthSlider(0.3f);
    Frames(kBarFrames + 1);
    world.time().timeScale = 0.0f;  // game over
    hud.UpdateHealthSlider(1.0f);   // revive's bar update before time restarts
    Frames(60);
    EXPECT_FLOAT_EQ(health->value(), 0.3f);
    world.time().timeScale = 1.0f;
    // The animation made while time stood still was kept, not dropped, and needs its full twelve
    // frames once time moves.
    Frames(kBarFrames);
    EXPECT_FLOAT_EQ(health->value(), 1.0f);
}

// The killing hit comes as time stops for the game over: the bar must not stay part-full.
TEST_F(HudTest, TheKillingHitEmptiesTheBarAtOnceWhileTimeStandsStill) {
    GameUIController& hud = MakeHud();
    hud.UpdateHealthSlider(0.3f);
    Frames(2);  // still on its way down
    world.time().timeScale = 0.0f;
    // Zero is set at once even with time stopped, unlike the refill to 1.0 in the test above,
    // which waits for time to restart.
    hud.UpdateHealthSlider(0.0f);
    EXPECT_FLOAT_EQ(health->value(), 0.0f);
    // Time restarts for longer than a whole animation, so a surviving move towards 0.3 would show
    // up here.
    world.time().timeScale = 1.0f;
    Frames(kBarFrames + 1);
    EXPECT_FLOAT_EQ(health->value(), 0.0f) << "the earlier animation does not bring it back";
}

TEST_F(HudTest, ShieldFillTakesTheShipColourFullyOpaque) {
    GameUIController& hud = MakeHud();
    hud.SetShieldSliderColor({0.1f, 0.5f, 0.9f, 0.2f});
    // Red, green and blue pass through unchanged; only the alpha of 0.2 is replaced by 1.
    EXPECT_EQ(shieldFill->color, (Color{0.1f, 0.5f, 0.9f, 1.0f}));
}

TEST_F(HudTest, PauseDialogOpensAndClosesInRealTimeWhilePaused) {
    GameUIController& hud = MakeHud();
    world.time().timeScale = 0.0f;
    hud.ShowPauseDialog();
    EXPECT_TRUE(pause->gameObject().activeSelf());
    Frames(18);
    EXPECT_EQ(pause->gameObject().FindChild("content")->localScale(), Vec3::One());
    bool sawInactive = false;
    hud.HidePauseDialog([&] { sawInactive = !pause->gameObject().activeSelf(); });
    // One frame short of the full eighteen: the dialog must still be active and its completion not
    // yet run. The next frame does both, deactivating first.
    Frames(17);
    EXPECT_FALSE(sawInactive);
    EXPECT_TRUE(pause->gameObject().activeSelf());
    Frames(1);
    EXPECT_TRUE(sawInactive);

    hud.ShowGameOverDialog();
    Frames(18);
    hud.HideGameOverDialog();
    Frames(18);
    EXPECT_FALSE(gameOver->gameObject().activeSelf());
}

}  // namespace
}  // namespace zo
