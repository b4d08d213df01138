// The player's input: touches in touch mode, the axes otherwise.
#include "input/input_controller.h"

#include <vector>

#include "combat/battle_fixture.h"
#include "combat/player.h"
#include "platform/input/input_system.h"
#include "platform/widgets/ui_image.h"
#include "support/widget_fixture.h"

namespace zo::test {
namespace {

// Steers a real ship with pushed input events and judges the outcome by the velocity or position
// of its rigid body. The constructor builds a template with a gun and an InputController; Ship()
// then clones it at the origin and runs the frame in which it starts. Touch() and Key() only push
// events, so a test must step a frame before it reads an effect. The control mode is fixed at the
// ship's start, so a test that wants joystick mode sets it before calling Ship().
class PlayerInput : public Battle {
protected:
    PlayerInput() {
        Player& tmpl = ShipTemplate<Player>("ship", "Player", "Player");
        // With a speed other than 1, a velocity differs from the offset or axis value it comes
        // from.
        tmpl.Speed = 2.0f;
        AddGun<Gun>(tmpl.gameObject(), BulletTemplate("bullet", "PlayerBullet"));
        tmpl.gameObject().AddComponent<InputController>();
        shipTemplate = &tmpl;
    }
    /// The ship at the origin, started, in the current control mode.
    Player& Ship() {
        // The result is dropped; the call comes first so that the manager is there before the
        // ship's first frame.
        Manager();
        Player& ship =
            *world.Instantiate(shipTemplate->gameObject(), Vec3{0.0f, 0.0f, 0.0f}, 0.0f).GetComponent<Player>();
        // The clone starts in this frame, and from here on a change of control mode has no effect
        // on it.
        Frames(1);
        return ship;
    }
    Vec2 Velocity(const Player& ship) const { return ship.gameObject().GetComponent<Rigidbody2D>()->velocity; }
    /// Screen pixels (top-left origin) of a world point; 96 pixels to a unit.
    Vec2 ScreenOf(Vec2 worldPoint) const { return camera->WorldToScreenPoint(Vec3{worldPoint.x, worldPoint.y, 0.0f}); }
    void Touch(std::int32_t finger, TouchPhase phase, Vec2 worldPoint) {
        input.Push(InputEvent::TouchAt(finger, phase, ScreenOf(worldPoint)));
    }
    void Key(const char* name, bool down) { input.Push(InputEvent::Key(name, down)); }

    InputSystem input{world};
    Player* shipTemplate = nullptr;
};

TEST_F(PlayerInput, TheShipHeadsForAPointOneUnitAboveTheFirstFinger) {
    Player& ship = Ship();
    Touch(0, TouchPhase::Began, {1.0f, -2.0f});
    Touch(1, TouchPhase::Began, {-2.0f, 3.0f});  // a second finger counts for nothing
    Frames(1);
    EXPECT_EQ(Velocity(ship), (Vec2{2.0f, -2.0f})) << "(target - ship) x Speed, target (1, -1)";
}

TEST_F(PlayerInput, WithTheFingerHeldStillTheShipSettlesOneUnitAboveIt) {
    Player& ship = Ship();
    Touch(0, TouchPhase::Began, {1.0f, -2.0f});
    // No further event is needed, as the finger stays down. Velocity is the remaining distance
    // times 2, so the gap shrinks by about e^-8 in 4 seconds, far inside the tolerance of 0.01.
    Seconds(4.0);
    EXPECT_NEAR(ship.gameObject().position().x, 1.0f, 0.01f);
    EXPECT_NEAR(ship.gameObject().position().y, -1.0f, 0.01f);
}

TEST_F(PlayerInput, AFingerLiftedOverTheFieldGivesALastMoveAndStopsTheShip) {
    Player& ship = Ship();
    Touch(0, TouchPhase::Began, {1.0f, 0.0f});
    Frames(1);
    Touch(0, TouchPhase::Ended, {2.0f, 0.0f});
    Frames(1);
    EXPECT_EQ(Velocity(ship), (Vec2{0.0f, 0.0f}));
    const Vec3 at = ship.gameObject().position();
    Frames(10);
    EXPECT_EQ(ship.gameObject().position(), at) << "it stands still";
}

TEST_F(PlayerInput, ACancelledTouchDoesNotStopTheShip) {
    Player& ship = Ship();
    Touch(0, TouchPhase::Began, {1.0f, 0.0f});
    Frames(1);
    Touch(0, TouchPhase::Canceled, {1.0f, 0.0f});
    // Unlike Ended, a cancelled touch leaves the ship with some velocity after this frame.
    Frames(1);
    EXPECT_NE(Velocity(ship), (Vec2{0.0f, 0.0f}));
}

TEST_F(PlayerInput, ATouchOverTheInterfaceIsIgnoredEvenWhenLifted) {
    GameObject& canvas = MakeCanvas(world);
    const Vec2 button = ScreenOf({0.0f, 4.0f});
    // The canvas counts y upwards and the screen downwards, hence 960 minus y: a pixel row of 96
    // becomes 864.
    AddBox(world, canvas, "pause", {button.x, 960.0f - button.y}, {80.0f, 80.0f}).AddComponent<UiImage>();
    Player& ship = Ship();
    // Gives a known velocity, 1 x Speed = 2, so that any reaction to the touch would show.
    ship.Move({1.0f, 0.0f, 0.0f});
    Touch(0, TouchPhase::Began, {0.0f, 4.0f});
    Frames(1);
    EXPECT_EQ(Velocity(ship), (Vec2{2.0f, 0.0f})) << "the velocity it had";
    Touch(0, TouchPhase::Ended, {0.0f, 4.0f});
    Frames(1);
    EXPECT_EQ(Velocity(ship), (Vec2{2.0f, 0.0f})) << "no Stop for a finger lifted over a button";
    // In the frame of its lift the finger still counts as a touch; only one frame later do the
    // axes take over and zero the velocity.
    Frames(1);
    EXPECT_EQ(Velocity(ship), (Vec2{0.0f, 0.0f})) << "no finger: the axes, which read nothing";
}

TEST_F(PlayerInput, WithNoFingerDownTheAxesSteerAndJumpFires) {
    Player& ship = Ship();
    Seconds(1.0);  // its gun is ready
    Key("Right", true);
    Key("Up", true);
    Frames(1);
    // Both axes apply in full: (1, 1) x 2, with no shortening of the diagonal.
    EXPECT_EQ(Velocity(ship), (Vec2{2.0f, 2.0f}));
    std::vector<Bullet*> bullets;
    world.FindObjectsOfType(bullets);
    EXPECT_TRUE(bullets.empty()) << "no fire without Jump";
    Key("Space", true);
    Frames(1);
    world.FindObjectsOfType(bullets);
    EXPECT_EQ(bullets.size(), 1u);
    Key("Right", false);
    Key("Up", false);
    Frames(1);
    EXPECT_EQ(Velocity(ship), (Vec2{0.0f, 0.0f})) << "no input: the velocity is set to zero";
}

TEST_F(PlayerInput, InJoystickModeTouchesAreNeverRead) {
    Manager().GameSettings().SetControlMode(ControlModeType::joystick);
    Player& ship = Ship();
    Touch(0, TouchPhase::Began, {1.0f, -2.0f});
    Key("Left", true);
    Frames(1);
    // The touch would have given (2, -2), so the negative x can only come from the Left key.
    EXPECT_EQ(Velocity(ship), (Vec2{-2.0f, 0.0f}));
}

TEST_F(PlayerInput, TheModeIsReadOnceWhenTheShipStarts) {
    Player& ship = Ship();  // touch mode
    Manager().GameSettings().SetControlMode(ControlModeType::joystick);
    Touch(0, TouchPhase::Began, {1.0f, -2.0f});
    Frames(1);
    EXPECT_EQ(Velocity(ship), (Vec2{2.0f, -2.0f})) << "still steered by touch";
}

}  // namespace
}  // namespace zo::test
