// The player's ship in the endless scene as authored: every ship of the catalogue stays wholly in
// view at every edge, with its guns inside it, in both control modes; with the on-screen controls
// shown (joystick mode) it stays above them, also on a phone's safe area; and a screen shake moves
// only the picture, never the ship.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_runtime.h"
#include "audio/screen_shake.h"
#include "combat/gun.h"
#include "combat/player.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/input/on_screen_controls.h"
#include "progress/control_mode_type.h"
#include "progress/ship_info.h"
#include "services/game_manager.h"
#include "support/runtime_options.h"
#include "support/temp_dir.h"

namespace zo {
namespace {

// Pushes ships far beyond the corners of the view, steps the world once and compares the sprite
// and the guns with the camera's view and the top of the on-screen controls. One runtime serves a
// whole test, and Play sets the safe area, the control mode and the selected ship before it loads
// the endless scene, so that the scene starts with them. Since Play loads the scene anew, the ship
// and the camera are looked up again after it. The shake test rests a ship in a corner and checks
// that its position holds while the camera's draw offset changes.
struct PlayerFlight : ::testing::Test {
    test::TempDir dir{"flight"};
    GameRuntime runtime{test::OfflineRuntimeOptions(dir.path(), 5)};
    World& world = runtime.world();

    /// A fresh endless scene with the ship `id` in `mode`, on a screen whose safe area leaves
    /// `bottomInset` pixels at the bottom.
    Player* Play(const std::string& id, ControlModeType mode, float bottomInset) {
        const ScreenInfo& screen = world.screen();
        // The inset is taken from the bottom alone: on a screen 2000 pixels high, an inset of 90
        // gives an area that starts at y = 90 and is 1910 high.
        world.screen().safeArea = {0.0f, bottomInset, static_cast<float>(screen.width),
                                   static_cast<float>(screen.height) - bottomInset};
        GameManager& manager = GameManager::Instance();
        manager.GameSettings().SetControlMode(mode);
        manager.SetSelectedShip(world.assets().Get<ShipInfo>(world, id));
        world.LoadSceneNow("endless_scene");
        world.Step();
        world.Step();
        return world.FindObjectOfType<Player>();
    }
};

TEST_F(PlayerFlight, EveryShipStaysWhollyInViewAndClearOfTheControls) {
    struct Mode {
        const char* what;
        ControlModeType mode;
        float bottomInset;
    };
    const Mode modes[] = {{"touch", ControlModeType::touch, 0.0f},
                          {"joystick", ControlModeType::joystick, 0.0f},
                          {"joystick on a phone's safe area", ControlModeType::joystick, 90.0f}};
    // The targets lie well outside the view, so the ship has to be brought back on both axes at
    // once, one pair of edges for each corner.
    const Vec2 pushes[] = {{-100, -100}, {100, -100}, {-100, 100}, {100, 100}};
    const char* ships[] = {"starter_ship", "twin_viper", "ember_hawk", "nova_seeker", "aurora_lancer", "titan_bastion"};
    constexpr float kTolerance = 1e-3f;
    for (const Mode& m : modes) {
        for (const char* id : ships) {
            const std::string where = std::string(id) + ", " + m.what;
            Player* player = Play(id, m.mode, m.bottomInset);
            ASSERT_NE(player, nullptr) << where;
            const Camera& camera = *world.mainCamera();
            const Rect view = camera.WorldViewRect();
            const float controls = OnScreenControlsTop(world);
            if (m.mode == ControlModeType::touch) {
                EXPECT_EQ(controls, 0.0f) << where << ": no on-screen controls";
            } else {
                EXPECT_GT(controls, m.bottomInset + 100.0f) << where << ": the controls sit above the inset";
            }
            // The top of the controls is in pixels from the bottom of the screen and is turned
            // into world units here. With the view starting at y = -5, 300 pixels at 100 pixels
            // per unit give -2. In touch mode the result is the bottom of the view itself.
            const float controlsTop = view.y + controls / camera.PixelsPerUnit();
            GameObject& ship = player->gameObject();
            for (const Vec2 push : pushes) {
                ship.SetPosition({push.x, push.y, 0.0f});
                world.Step();
                const Rect sprite = *player->SpriteBounds();
                const std::string at = where + ", pushed to " + std::to_string(push.x) + ", " + std::to_string(push.y);
                // On the edge it was pushed to.
                const float side = push.x < 0 ? sprite.x - view.x : view.x + view.width - (sprite.x + sprite.width);
                // The gap is measured inwards from the edge on the pushed side: positive means the
                // ship stopped short, negative that it sticks out.
                EXPECT_NEAR(side, 0.0f, kTolerance) << at;
                if (push.y > 0) {
                    EXPECT_NEAR(sprite.y + sprite.height, view.y + view.height, kTolerance) << at;
                }
                if (push.y < 0) {
                    // The floor is the higher of the view's bottom and the controls' top. With
                    // these at -5 and -2, the sprite's lower edge must lie from -2.001 up to just
                    // under -1.8; the second check catches a ship held needlessly high.
                    EXPECT_GE(sprite.y, std::max(view.y, controlsTop) - kTolerance) << at;
                    EXPECT_LT(sprite.y, std::max(view.y, controlsTop) + 0.2f) << at << ": it reaches down to the floor";
                }
                std::vector<Gun*> guns;
                // Guns are tested by their position, which is a point, and not by the extent of a
                // picture.
                ship.GetComponentsInChildren(guns);
                for (const Gun* gun : guns)
                    EXPECT_TRUE(view.Contains(gun->gameObject().position().xy())) << at << ": a gun outside the view";
            }
        }
    }
}

TEST_F(PlayerFlight, AScreenShakeMovesThePictureAndNotTheShip) {
    Player* player = Play("aurora_lancer", ControlModeType::joystick, 0.0f);
    ASSERT_NE(player, nullptr);
    GameObject& ship = player->gameObject();
    // The ship rests against the left edge and the floor, since that is where limits taken from a
    // shaken view would show up as movement.
    ship.SetPosition({-100.0f, -100.0f, 0.0f});
    world.Step();
    // Read after the step that brings the ship back into view, so the loop compares with the
    // resting place and not with -100.
    const Vec3 held = ship.position();
    ScreenShake::Death();
    const Camera& camera = *world.mainCamera();
    bool shook = false;
    for (int frame = 0; frame < 20; ++frame) {
        world.Step();
        // One frame with an offset is enough. Without this check the test would also pass if no
        // shake took place.
        shook = shook || camera.drawOffset != Vec2{};
        const Vec3 at = ship.position();
        EXPECT_NEAR(at.x, held.x, 1e-5f) << "frame " << frame << " of the shake";
        EXPECT_NEAR(at.y, held.y, 1e-5f) << "frame " << frame << " of the shake";
    }
    EXPECT_TRUE(shook);
}

}  // namespace
}  // namespace zo
