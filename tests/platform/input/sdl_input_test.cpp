// Real device events turned into input events: keys, the mouse as finger 0, touch screens, focus
// loss, and the gamepad stick's dead zone.
#include "platform/input/sdl_input.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/input/key_names.h"

namespace zo {
namespace {

using K = InputEvent::Kind;

// The event is zeroed first, so the fields not set here, such as the scan code, stay 0. The key is
// identified by its key code alone.
SDL_Event KeyEvent(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// The device id defaults to 0, an ordinary mouse. Passing SDL_TOUCH_MOUSEID imitates the mouse
// events SDL makes up from touches.
SDL_Event MouseButton(bool down, std::int32_t x, std::int32_t y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(std::int32_t x, std::int32_t y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse's pixels:
// 0.5, 0.5 on the 540 x 960 screen is 270,480.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Turns an event into a short line so that whole sequences can be compared and read in a failure.
// Positions lose their fraction, so tests should use points that land on whole pixels.
std::string Describe(const InputEvent& e) {
    switch (e.kind) {
        case K::KeyDown:
            return "down " + e.name;
        case K::KeyUp:
            return "up " + e.name;
        case K::Touch: {
            // The phase is used as an index, so this list must keep the order of the TouchPhase
            // values.
            const char* phases[] = {"began", "moved", "stationary", "ended", "canceled"};
            return "touch " + std::to_string(e.fingerId) + " " + phases[static_cast<int>(e.phase)] + " " +
                   std::to_string(static_cast<int>(e.position.x)) + "," +
                   std::to_string(static_cast<int>(e.position.y));
        }
        case K::Hover:
            return "hover";
        case K::HoverEnd:
            return "hover end";
        default:
            return "other";
    }
}

class SdlEvents : public ::testing::Test {
protected:
    // The device state outlives a call: keys and fingers pressed in one Feed are still held in the
    // next one of the same test. Only the events caused by this call are returned.
    std::vector<std::string> Feed(std::initializer_list<SDL_Event> events) {
        std::vector<InputEvent> out;
        for (const SDL_Event& e : events) devices.HandleEvent(e, out);
        std::vector<std::string> text;
        for (const InputEvent& e : out) text.push_back(Describe(e));
        return text;
    }
    World world;  // a 540 x 960 screen; without a display, event points are play-field pixels
    // Declared after the world because its constructor takes it, and members are built in the
    // order of declaration.
    SdlInput devices{nullptr, world};
};

using Lines = std::vector<std::string>;

// F5 has no key name and gives nothing. The second release of Left is dropped because the key is
// no longer held.
TEST_F(SdlEvents, KeysChangeOnceAndRepeatsAreIgnored) {
    EXPECT_EQ(Feed({KeyEvent(SDLK_LEFT, true), KeyEvent(SDLK_LEFT, true, true), KeyEvent(SDLK_a, true),
                    KeyEvent(SDLK_F5, true), KeyEvent(SDLK_LEFT, false), KeyEvent(SDLK_LEFT, false)}),
              (Lines{"down Left", "down A", "up Left"}));
}

// The field is 540 wide, so a press at x 600 starts no touch. While the button is held a motion
// gives a hover and then a move; after the release it gives the hover alone.
TEST_F(SdlEvents, TheMouseIsFingerZeroOnThePlayFieldOnly) {
    EXPECT_EQ(Feed({MouseButton(true, 600, 100)}), Lines{}) << "off the play field";
    EXPECT_EQ(
        Feed({MouseButton(true, 100, 200), MouseMotion(120, 210), MouseButton(false, 120, 210), MouseMotion(130, 220)}),
        (Lines{"touch 0 began 100,200", "hover", "touch 0 moved 120,210", "touch 0 ended 120,210", "hover"}));
    EXPECT_EQ(Feed({MouseButton(true, 100, 200, SDL_TOUCH_MOUSEID)}), Lines{}) << "mouse events SDL makes from touches";
}

// Finger 901 gets id 0, so the mouse press is dropped and gives no event. Finger 902 gets 1 and
// keeps it when 901 lifts, and 903 then takes the freed 0.
TEST_F(SdlEvents, FingersTakeTheLowestFreeIds) {
    EXPECT_EQ(Feed({Finger(SDL_FINGERDOWN, 901, 0.5f, 0.5f), MouseButton(true, 10, 10),
                    Finger(SDL_FINGERDOWN, 902, 0.25f, 0.25f), Finger(SDL_FINGERMOTION, 902, 0.5f, 0.25f),
                    Finger(SDL_FINGERUP, 901, 0.5f, 0.5f), Finger(SDL_FINGERDOWN, 903, 0.0f, 0.0f)}),
              (Lines{"touch 0 began 270,480", "touch 1 began 135,240", "touch 1 moved 270,240", "touch 0 ended 270,480",
                     "touch 0 began 0,0"}))
        << "the mouse cannot take finger 0 while a finger holds it";
}

TEST_F(SdlEvents, LosingFocusReleasesKeysAndCancelsTouches) {
    // The mouse is pressed before the finger, so it holds id 0 and the finger gets 1. The lines
    // this produces are not checked.
    Feed({KeyEvent(SDLK_SPACE, true), MouseButton(true, 50, 60), Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f)});
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // The order matters: keys first, then touches by id, each canceled at its last known position,
    // and the hover last.
    EXPECT_EQ(Feed({focus}), (Lines{"up Space", "touch 0 canceled 50,60", "touch 1 canceled 270,480", "hover end"}));
    // The real releases may still arrive after the focus is lost, and must not be reported a
    // second time.
    EXPECT_EQ(Feed({MouseButton(false, 50, 60), KeyEvent(SDLK_SPACE, false)}), Lines{}) << "already released";
}

// The zone is measured on the length of the stick's vector, not on each axis: 0.15, 0.1 is about
// 0.18 long and gives nothing. Beyond it the length is stretched: 0.6 becomes (0.6 - 0.2) / (1 -
// 0.2) = 0.5. A length above 1 is cut to 1 with its direction kept, so 1, 1 gives 0.707 on both
// axes.
TEST(DeadZone, SmallDeflectionsAreNothingAndTheRestRisesToFull) {
    struct Case {
        Vec2 stick;
        Vec2 expected;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, {0.0f, 0.0f}},
        {{0.15f, 0.1f}, {0.0f, 0.0f}},
        {{0.2f, 0.0f}, {0.0f, 0.0f}},
        {{0.6f, 0.0f}, {0.5f, 0.0f}},
        {{1.0f, 0.0f}, {1.0f, 0.0f}},
        {{0.0f, -1.0f}, {0.0f, -1.0f}},
        {{1.0f, 1.0f}, {0.70710677f, 0.70710677f}},
    };
    for (const Case& c : cases) {
        const Vec2 v = SdlInput::ApplyDeadZone(c.stick, 0.2f);
        EXPECT_NEAR(v.x, c.expected.x, 1e-6f) << c.stick.x << "," << c.stick.y;
        EXPECT_NEAR(v.y, c.expected.y, 1e-6f) << c.stick.x << "," << c.stick.y;
    }
}

TEST(KeyNames, SdlKeysAndScenarioNamesAgree) {
    EXPECT_EQ(KeyNameOfSdlKey(SDLK_RIGHT), std::optional<std::string_view>("Right"));
    EXPECT_EQ(KeyNameOfSdlKey(SDLK_w), std::optional<std::string_view>("W"));
    EXPECT_EQ(KeyNameOfSdlKey(SDLK_7), std::optional<std::string_view>("7"));
    EXPECT_EQ(KeyNameOfSdlKey(SDLK_AC_BACK), std::optional<std::string_view>("Escape")) << "a phone's back button";
    EXPECT_FALSE(KeyNameOfSdlKey(SDLK_F11));
    // Each listed name must come back spelled exactly as it is, or a name taken from the list
    // would not match itself.
    for (std::string_view name : KnownKeyNames())
        EXPECT_EQ(CanonicalKeyName(name), std::optional<std::string_view>(name));
    EXPECT_EQ(CanonicalKeyName("space"), std::optional<std::string_view>("Space"));
    EXPECT_FALSE(CanonicalKeyName("Spac"));
}

}  // namespace
}  // namespace zo
