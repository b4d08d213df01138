// The player's key bindings: their stored text, what a stored text may hold, shared keys, and the
// axes, actions and key capture of the input facility that read them.
#include "platform/input/key_bindings.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "support/temp_dir.h"

namespace zo {
namespace {

TEST(KeyBindings, DefaultsWriteAndReadBack) {
    // The text is compared whole, so the order of the actions, the order of the two slots and the
    // empty string for a free slot are all part of the stored format.
    const KeyBindings defaults = KeyBindings::Defaults();
    EXPECT_EQ(defaults.ToJson(), R"({"MoveLeft":["Left","A"],"MoveRight":["Right","D"],"MoveUp":["Up","W"],)"
                                 R"("MoveDown":["Down","S"],"Fire":["Space",""],"Pause":["P",""]})");
    // FromJson gives an optional, and an empty optional equals no bindings, so a refused text
    // fails here as well as a wrongly read one.
    EXPECT_EQ(KeyBindings::FromJson(defaults.ToJson()), defaults);
    EXPECT_FALSE(defaults.HasConflicts());
}

TEST(KeyBindings, StoredTexts) {
    struct Case {
        const char* text;
        bool valid;
        const char* fire0;  // Fire's first key when valid
    };
    const Case cases[] = {
        {R"({"Fire":["j","K"]})", true, "J"},                     // matched ignoring case; the rest defaults
        {R"({"Fire":["Return"],"Dash":["X"]})", true, "Return"},  // a short list frees slot 2; unknown actions skipped
        {R"({})", true, "Space"},
        {R"({"Fire":["Escape",""]})", false, nullptr},  // the back key cannot be bound
        {R"({"Fire":["F13",""]})", false, nullptr},
        {R"({"Fire":["A","B","C"]})", false, nullptr},
        {R"({"Fire":"Space"})", false, nullptr},
        {R"({"Fire":[1,""]})", false, nullptr},
        {R"([1,2])", false, nullptr},
        {R"({"Fire":)", false, nullptr},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto read = KeyBindings::FromJson(c.text, &why);
        // This stays an ASSERT because a row accepted by mistake would go on to compare its key
        // with a null fire0.
        ASSERT_EQ(read.has_value(), c.valid) << c.text;
        if (read) {
            EXPECT_EQ(read->Key(InputAction::Fire, 0), c.fire0) << c.text;
        } else {
            EXPECT_FALSE(why.empty()) << c.text;
        }
    }
}

TEST(KeyBindings, ASharedKeyNamesTheOtherAction) {
    KeyBindings b = KeyBindings::Defaults();
    // The default MoveUp is Up and W, so a lower-case w in Pause's second slot meets W there.
    // SetKey still accepts it: a shared key is reported by ConflictOf from both sides, not
    // refused.
    ASSERT_TRUE(b.SetKey(InputAction::Pause, 1, "w"));
    EXPECT_EQ(b.ConflictOf(InputAction::Pause, 1), InputAction::MoveUp);
    EXPECT_EQ(b.ConflictOf(InputAction::MoveUp, 1), InputAction::Pause);
    EXPECT_FALSE(b.ConflictOf(InputAction::MoveUp, 0));
    EXPECT_FALSE(b.SetKey(InputAction::Fire, 2, "J")) << "a third slot";
    // An empty name frees the slot. Pause and Fire then both have an empty second slot, which must
    // not count as a shared key.
    ASSERT_TRUE(b.SetKey(InputAction::Pause, 1, ""));
    EXPECT_FALSE(b.HasConflicts());
}

TEST(KeyBindings, TheInputFacilityPlaysWithTheBoundKeys) {
    World world({"", 1});
    InputSystem input(world);
    KeyBindings b = KeyBindings::Defaults();
    // Each call replaces one slot: Fire loses Space, and MoveLeft keeps Left in slot 0 while Q
    // takes the place of A.
    b.SetKey(InputAction::Fire, 0, "J");
    b.SetKey(InputAction::MoveLeft, 1, "Q");
    input.SetKeyBindings(b);
    input.Push(InputEvent::Key("J", true));
    input.Push(InputEvent::Key("Q", true));
    input.Push(InputEvent::Key("A", true));  // no longer bound
    world.Step();
    // The axes follow the bindings too: J, now Fire's key, drives Jump to 1, and Q drives
    // Horizontal to -1.
    EXPECT_EQ(input.GetAxis("Jump"), 1.0f);
    EXPECT_EQ(input.GetAxis("Horizontal"), -1.0f);
    EXPECT_TRUE(input.GetActionDown(InputAction::Fire));
    EXPECT_EQ(input.lastDevice(), InputDevice::Keyboard);

    // A key asked for by the options is taken away from the game: no shortcut sees Escape.
    input.BeginKeyCapture();
    input.Push(InputEvent::Key("Escape", true));
    world.Step();
    EXPECT_FALSE(input.GetKeyDown("Escape"));
    // The capture hands over even Escape, which a stored binding may not hold, so the caller has
    // to deal with it. Taking the key empties the capture, and the second call gives nothing.
    EXPECT_EQ(input.TakeCapturedKey(), std::optional<std::string>("Escape"));
    EXPECT_FALSE(input.TakeCapturedKey());
    input.Push(InputEvent::Key("Escape", false));
    input.Push(InputEvent::AxisValue("Horizontal", 1.0f));
    world.Step();
    EXPECT_EQ(input.lastDevice(), InputDevice::Gamepad) << "a stick pushed";
}

// A pad that SDL does not know works once the data folder's gamecontrollerdb.txt describes it:
// one plugged in at the start, and one plugged in later.
TEST(GamepadMappings, AreReadFromTheDataFoldersFile) {
    World world({"", 1});
    InputSystem input(world);
    std::string error;
    // -1 means the devices are not enabled yet; once they are, a missing file gives 0 instead.
    EXPECT_EQ(input.AddGamepadMappings("/nonexistent/gamecontrollerdb.txt", &error), -1) << "before the devices";
    ASSERT_TRUE(input.EnableDevices(nullptr, &error)) << error;
    test::TempDir dir("pad_mappings");
    EXPECT_EQ(input.AddGamepadMappings((dir / "gamecontrollerdb.txt").string(), &error), 0) << "no file, no mappings";
    // SDL builds a virtual pad's GUID from these fields, so two pads that differ only in product
    // differ only in that part of the GUID.
    const auto plug = [](std::uint16_t product) {
        SDL_VirtualJoystickDesc pad{};
        pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        pad.naxes = 2;
        pad.nbuttons = 8;
        pad.vendor_id = 0x5a4f;
        pad.product_id = product;
        pad.name = "Zelta Test Pad";
        return SDL_JoystickAttachVirtualEx(&pad);
    };
    const auto guidOf = [](int index) {
        // A GUID is written as 32 hex digits, plus the terminating null.
        char guid[33] = {};
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        return std::string(guid);
    };
    const int early = plug(1);
    ASSERT_GE(early, 0) << SDL_GetError();
    const int late = SDL_NumJoysticks();  // the index the next pad gets
    std::string guidLate = guidOf(early);
    // The product is the 16-bit number at bytes 8 and 9 of the GUID, low byte first, which is
    // characters 16 to 19 of the text: product 2 reads 0200. The late pad's line can thus be
    // written before that pad exists.
    guidLate.replace(16, 4, "0200");  // product 2, as plug(2) makes it
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is read below.
    std::ofstream(dir / "gamecontrollerdb.txt")
        << "# Zelta test pads\n"
        << guidOf(early) << ",Zelta Test Pad,a:b0,b:b1,start:b7,leftx:a0,lefty:a1,platform:Linux,\n"
        << guidLate << ",Zelta Late Pad,a:b0,b:b1,start:b7,leftx:a0,lefty:a1,platform:Linux,\n";
    // The two mapping lines count, the comment line does not. The early pad becomes a controller
    // without being plugged in again.
    EXPECT_EQ(input.AddGamepadMappings((dir / "gamecontrollerdb.txt").string(), &error), 2) << error;
    EXPECT_TRUE(SDL_IsGameController(early));
    ASSERT_EQ(plug(2), late) << SDL_GetError();
    EXPECT_FALSE(SDL_IsGameController(late)) << "its mapping reaches SDL when the pad's arrival is handled";
    // Draining the queue lets the input facility see the late pad's arrival, which is when its
    // mapping is given to SDL.
    SDL_Event event;
    while (SDL_PollEvent(&event)) input.HandleEvent(event);
    EXPECT_TRUE(SDL_IsGameController(late));
    char* mapping = SDL_GameControllerMappingForDeviceIndex(late);
    ASSERT_NE(mapping, nullptr);
    EXPECT_NE(std::string(mapping).find("Zelta Late Pad"), std::string::npos);
    // SDL allocates the mapping text and the caller must free it with SDL_free.
    SDL_free(mapping);
    // The later pad goes first: detaching the early one would move the late one down an index, and
    // late would no longer name it.
    SDL_JoystickDetachVirtual(late);
    SDL_JoystickDetachVirtual(early);
}

// ... and once SDL_GAMECONTROLLERCONFIG names it, without any file.
TEST(GamepadMappings, AreReadFromTheEnvironment) {
    const char* guid = "03000000cccc0000dddd000000000000";
    // SDL reads this variable when its controller part starts, so it must be set before
    // EnableDevices. It is unset afterwards to keep it from other tests in the process.
    setenv("SDL_GAMECONTROLLERCONFIG",
           "03000000cccc0000dddd000000000000,Zelta Env Pad,a:b0,b:b1,start:b7,leftx:a0,lefty:a1,", 1);
    World world({"", 1});
    InputSystem input(world);
    std::string error;
    ASSERT_TRUE(input.EnableDevices(nullptr, &error)) << error;
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    // The lookup is by GUID alone, so no pad has to be plugged in.
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
    ASSERT_NE(mapping, nullptr);
    EXPECT_NE(std::string(mapping).find("Zelta Env Pad"), std::string::npos);
    SDL_free(mapping);
}

}  // namespace
}  // namespace zo
