#pragma once
/// The real devices of a windowed run, turned into input events: the keyboard, the mouse as
/// finger 0, touch screens, and the first gamepad (left stick, d-pad and south button) through
/// SDL's game controller API, hot-plugged.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/gamepad_mappings.h"
#include "platform/input/input_event.h"

namespace zo {

class Display;
class World;

class SdlInput {
public:
    /// Stick deflections below this fraction count as none (worn sticks rarely rest at 0).
    static constexpr float kDeadZone = 0.2f;

    /// `display` (may be null) maps window points to the play field; `world` gives the screen
    /// size when there is no display.
    SdlInput(const Display* display, const World& world);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    /// Starts SDL's game controller part and opens the first gamepad, if any.
    bool OpenGamepads(std::string* error);
    /// Reads the game-controller mappings of a gamecontrollerdb.txt file (starting SDL's game
    /// controller part if needed; at most kMaxGamepadMappingsBytes), gives SDL those of the pads
    /// plugged in now (and later, as each is plugged in) and opens a pad they make usable. The
    /// number of mappings read for this platform, or -1 with `error` set to one line.
    std::int32_t AddMappings(const std::string& path, std::string* error);
    /// Appends the events one SDL event stands for.
    void HandleEvent(const SDL_Event& event, std::vector<InputEvent>& out);
    /// Appends axis events for the gamepad's controls that changed since the last poll.
    void PollGamepad(std::vector<InputEvent>& out);
    /// A short rumble of the gamepad; in a web page without one, the phone's vibration.
    void Rumble();
    bool HasGamepad() const { return _pad != nullptr; }

    /// A stick position (each -1..1) with the radial dead zone applied: 0 inside it, rising to
    /// full deflection at the rim, keeping the direction.
    static Vec2 ApplyDeadZone(Vec2 stick, float deadZone = kDeadZone);

private:
    Vec2 MouseToPlayField_(std::int32_t x, std::int32_t y, bool* onField) const;
    Vec2 FingerToPlayField_(float nx, float ny, bool* onField) const;
    std::int32_t FreeFingerId_() const;
    void OpenFirstGamepad_();
    /// Gives SDL the mappings read for the pad at SDL's device index `index`.
    void AddMappingsOf_(int index);
    void CloseGamepad_();
    void LoseFocus_(std::vector<InputEvent>& out);

    const Display* _display;
    const World& _world;
    bool _controllerStarted = false;
    SDL_GameController* _pad = nullptr;
    SDL_JoystickID _padId = -1;
    GamepadMappings _mappings;            // from the data folder's gamecontrollerdb.txt
    float _sent[3] = {0.0f, 0.0f, 0.0f};  // Horizontal, Vertical, Jump as last reported
    bool _backDown = false;               // Start or B held (reported as the Escape key)

    bool _mouseDown = false;
    Vec2 _mouseAt{};  // where the held mouse was last
    struct Finger {
        SDL_FingerID sdl;
        std::int32_t id;
        Vec2 at;  // where the finger was last
    };
    std::vector<Finger> _fingers;
    std::vector<std::string_view> _heldKeys;
};

}  // namespace zo
