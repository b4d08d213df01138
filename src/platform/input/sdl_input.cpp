/*
 * Translates SDL's keyboard, mouse, finger, window and gamepad input into InputEvents. HandleEvent
 * takes events as they arrive, whereas PollGamepad reads the pad's current state and reports only
 * what changed since its last call. Mouse and fingers both become touches, with the mouse always
 * finger 0. The lists of held keys and fingers and the mouse flag pair each press with one
 * release, and LoseFocus_ uses them to let go of everything at once.
 */
#include "platform/input/sdl_input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/file_text.h"
#include "platform/core/world.h"
#include "platform/input/key_names.h"
#include "platform/render/display.h"

#ifdef __EMSCRIPTEN__
// The page's side (web/page_library.js): the phone's vibration motor.
extern "C" void zo_page_vibrate(int milliseconds);
#endif

namespace zo {

namespace {
#ifdef __EMSCRIPTEN__
constexpr int kPhoneVibrationMs = 60;  // a knock, not a buzz
#endif

constexpr std::string_view kAxisNames[3] = {"Horizontal", "Vertical", "Jump"};

// SDL's axis runs from -32768 to 32767, so full left comes out slightly below -1 and needs the
// clamp.
float StickValue(SDL_GameController* pad, SDL_GameControllerAxis axis) {
    return Clamp(static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f, -1.0f, 1.0f);
}

// Steps of 1/256: a resting stick's jitter does not turn into an event every frame.
float Quantize(float v) { return std::round(v * 256.0f) / 256.0f; }
}  // namespace

SdlInput::SdlInput(const Display* display, const World& world) : _display(display), _world(world) {}

// The pad has to be closed while the controller subsystem is still running. The subsystem is
// stopped only if this object started it.
SdlInput::~SdlInput() {
    CloseGamepad_();
    if (_controllerStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Can be called again: the subsystem starts once, and after a failure the flag stays false, so the
// next call tries again. Having no pad plugged in is not an error.
bool SdlInput::OpenGamepads(std::string* error) {
    if (!_controllerStarted) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            if (error) *error = std::string("cannot start the gamepad support: ") + SDL_GetError();
            return false;
        }
        _controllerStarted = true;
    }
    OpenFirstGamepad_();
    return true;
}

// Returns the number of mappings kept, or -1 with the reason in `error`. The subsystem is started
// first because the loop over the joysticks needs it.
std::int32_t SdlInput::AddMappings(const std::string& path, std::string* error) {
    if (!_controllerStarted && !OpenGamepads(error)) return -1;
    std::string text, why;
    if (!ReadFileText(path, kMaxGamepadMappingsBytes, text, why)) {
        if (error) *error = "cannot read the gamepad mappings " + why;
        return -1;
    }
    // Kept as a member so that pads plugged in later can be given their mapping too.
    _mappings = GamepadMappings::Parse(text, SDL_GetPlatform());
    // Mappings go in before the attempt to open: SDL counts a joystick as a game controller only
    // once it has a mapping for it.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) AddMappingsOf_(i);
    OpenFirstGamepad_();
    return static_cast<std::int32_t>(_mappings.Count());
}

void SdlInput::AddMappingsOf_(int index) {
    if (_mappings.Count() == 0) return;
    // SDL writes the GUID as 32 hex digits, and the last place is for the terminating zero.
    char guid[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    for (const std::string& line : _mappings.For(guid)) SDL_GameControllerAddMapping(line.c_str());
}

void SdlInput::OpenFirstGamepad_() {
    // A pad already in use is kept, so plugging in a second one does not take over.
    if (_pad || !_controllerStarted) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
            _pad = pad;
            // The loop's index is a device index, which shifts as devices come and go; the
            // instance id stays with the pad and is what the removal event carries.
            _padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            return;
        }
    }
}

void SdlInput::CloseGamepad_() {
    if (_pad) SDL_GameControllerClose(_pad);
    _pad = nullptr;
    _padId = -1;
}

// Stretches the travel outside the dead zone over the full 0 to 1, so the value grows from zero at
// its edge instead of jumping. With a dead zone of 0.2, a stick at length 0.6 gives (0.6 - 0.2) /
// 0.8 = 0.5. The direction is kept, and lengths above 1, as in a corner, are cut to 1.
Vec2 SdlInput::ApplyDeadZone(Vec2 stick, float deadZone) {
    const float length = stick.Length();
    if (!(length > deadZone) || deadZone >= 1.0f) return {};
    const float scaled = std::min(1.0f, (length - deadZone) / (1.0f - deadZone));
    return stick * (scaled / length);
}

void SdlInput::PollGamepad(std::vector<InputEvent>& out) {
    // These zeros stand when no pad is open, so after an unplugging the next poll sends the axes
    // back to rest and releases Escape.
    float now[3] = {0.0f, 0.0f, 0.0f};
    if (_pad) {
        // SDL's stick y grows downwards; the axis grows upwards.
        const Vec2 stick =
            ApplyDeadZone({StickValue(_pad, SDL_CONTROLLER_AXIS_LEFTX), -StickValue(_pad, SDL_CONTROLLER_AXIS_LEFTY)});
        auto button = [this](SDL_GameControllerButton b) {
            return SDL_GameControllerGetButton(_pad, b) != 0 ? 1.0f : 0.0f;
        };
        // Stick and d-pad add up, so half right plus d-pad right is 1.5 and is clamped to 1, while
        // opposite directions cancel.
        now[0] = Clamp(stick.x + button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) - button(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                       -1.0f, 1.0f);
        now[1] = Clamp(stick.y + button(SDL_CONTROLLER_BUTTON_DPAD_UP) - button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), -1.0f,
                       1.0f);
        now[2] = button(SDL_CONTROLLER_BUTTON_A);
    }
    // Start and B act as the Escape key: pause and continue in a game, back out of dialogs.
    const bool back = _pad && (SDL_GameControllerGetButton(_pad, SDL_CONTROLLER_BUTTON_START) != 0 ||
                               SDL_GameControllerGetButton(_pad, SDL_CONTROLLER_BUTTON_B) != 0);
    // Start and B share one state: pressing the second while the first is held sends nothing, and
    // Escape is released when both are up.
    if (back != _backDown) {
        _backDown = back;
        out.push_back(InputEvent::Key("Escape", back));
        out.back().fromGamepad = true;
    }
    for (int i = 0; i < 3; ++i) {
        const float v = Quantize(now[i]);
        // Both sides are already rounded to steps of 1/256, so an exact comparison is enough to
        // tell whether the axis changed.
        if (v == _sent[i]) continue;
        _sent[i] = v;
        out.push_back(InputEvent::AxisValue(kAxisNames[i], v));
        out.back().fromGamepad = true;
    }
}

void SdlInput::Rumble() {
    // Both motors run at three quarters of full strength for 250 ms. In the web build an `else`
    // follows this statement, so the phone vibrates only when no pad is open.
    if (_pad) SDL_GameControllerRumble(_pad, 0xC000, 0xC000, 250);
#ifdef __EMSCRIPTEN__
    else
        zo_page_vibrate(kPhoneVibrationMs);
#endif
}

// Returns the position even when it lies outside the field and reports that through `onField`,
// which must not be null. Without a display, window pixels are taken as play-field pixels.
Vec2 SdlInput::MouseToPlayField_(std::int32_t x, std::int32_t y, bool* onField) const {
    const Vec2 point{static_cast<float>(x), static_cast<float>(y)};
    if (!_display) {
        const ScreenInfo& s = _world.screen();
        *onField = point.x >= 0.0f && point.y >= 0.0f && point.x < static_cast<float>(s.width) &&
                   point.y < static_cast<float>(s.height);
        return point;
    }
    const Vec2 window = _display->EventToWindowPixel(point);
    *onField = _display->Layout().Contains(window);
    return _display->WindowToPlayField(window);
}

Vec2 SdlInput::FingerToPlayField_(float nx, float ny, bool* onField) const {
    if (!_display) {
        const ScreenInfo& s = _world.screen();
        *onField = nx >= 0.0f && ny >= 0.0f && nx < 1.0f && ny < 1.0f;
        return {nx * static_cast<float>(s.width), ny * static_cast<float>(s.height)};
    }
    // SDL gives finger positions as fractions of the window, so they are scaled to output pixels
    // before the layout is asked.
    const Vec2 window{nx * static_cast<float>(_display->OutputWidth()),
                      ny * static_cast<float>(_display->OutputHeight())};
    *onField = _display->Layout().Contains(window);
    return _display->WindowToPlayField(window);
}

// Gives the lowest free number. With the mouse down and a finger holding 1, the next finger gets
// 2; the loop ends because only finitely many ids are taken.
std::int32_t SdlInput::FreeFingerId_() const {
    for (std::int32_t id = 0;; ++id) {
        if (id == 0 && _mouseDown) continue;
        if (std::none_of(_fingers.begin(), _fingers.end(), [&](const Finger& f) { return f.id == id; })) return id;
    }
}

// Releases may go unseen while another window has the focus, so all held keys are released and all
// touches canceled here. Clearing the lists means that a release arriving late finds nothing held
// and is dropped.
void SdlInput::LoseFocus_(std::vector<InputEvent>& out) {
    for (std::string_view key : _heldKeys) out.push_back(InputEvent::Key(key, false));
    _heldKeys.clear();
    if (_mouseDown) out.push_back(InputEvent::TouchAt(0, TouchPhase::Canceled, _mouseAt));
    _mouseDown = false;
    for (const Finger& f : _fingers) out.push_back(InputEvent::TouchAt(f.id, TouchPhase::Canceled, f.at));
    _fingers.clear();
    out.push_back(InputEvent::HoverGone());
}

void SdlInput::HandleEvent(const SDL_Event& event, std::vector<InputEvent>& out) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (event.key.repeat) return;
            const auto name = KeyNameOfSdlKey(event.key.keysym.sym);
            if (!name) return;
            const bool down = event.type == SDL_KEYDOWN;
            const auto it = std::find(_heldKeys.begin(), _heldKeys.end(), *name);
            // Drops a press of a key already held and a release of one that is not. Past this line
            // a release has a valid `it` to erase.
            if (down == (it != _heldKeys.end())) return;  // no change
            if (down)
                _heldKeys.push_back(*name);
            else
                _heldKeys.erase(it);
            out.push_back(InputEvent::Key(*name, down));
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also makes mouse events out of touches; taking them would report every finger
            // twice.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
            bool onField = false;
            const Vec2 p = MouseToPlayField_(event.button.x, event.button.y, &onField);
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                // The mouse is always touch 0, so it cannot press while a finger has that id.
                const bool fingerZeroTaken =
                    std::any_of(_fingers.begin(), _fingers.end(), [](const Finger& f) { return f.id == 0; });
                if (_mouseDown || !onField || fingerZeroTaken) return;  // a press on the bars does nothing
                _mouseDown = true;
                _mouseAt = p;
                out.push_back(InputEvent::TouchAt(0, TouchPhase::Began, p));
            } else if (_mouseDown) {
                // A release counts even off the field, because otherwise a drag that ends on the
                // bars would leave the touch down.
                _mouseDown = false;
                out.push_back(InputEvent::TouchAt(0, TouchPhase::Ended, p));
            }
            return;
        }
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            bool onField = false;
            const Vec2 p = MouseToPlayField_(event.motion.x, event.motion.y, &onField);
            // Off the field the hover ends, but a drag that is under way goes on with positions
            // outside it.
            out.push_back(onField ? InputEvent::HoverAt(p) : InputEvent::HoverGone());
            if (_mouseDown) {
                _mouseAt = p;
                out.push_back(InputEvent::TouchAt(0, TouchPhase::Moved, p));
            }
            return;
        }
        case SDL_MOUSEWHEEL: {
            // SDL's y grows as the wheel turns away from the user: up the list.
            const float rows =
                static_cast<float>(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? event.wheel.y : -event.wheel.y);
            // Negative rows go up the list: a y of 1 gives -1, or 1 when SDL marks the direction
            // as flipped.
            if (rows != 0.0f) out.push_back(InputEvent::WheelRows(rows));
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The counterpart of the mouse check: touches that SDL makes out of the mouse are
            // skipped.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            bool onField = false;
            const Vec2 p = FingerToPlayField_(event.tfinger.x, event.tfinger.y, &onField);
            const auto it = std::find_if(_fingers.begin(), _fingers.end(),
                                         [&](const Finger& f) { return f.sdl == event.tfinger.fingerId; });
            if (event.type == SDL_FINGERDOWN) {
                // A finger that lands on the bars gets no entry, so its later motion and release
                // are ignored too.
                if (it != _fingers.end() || !onField) return;
                const std::int32_t id = FreeFingerId_();
                _fingers.push_back({event.tfinger.fingerId, id, p});
                out.push_back(InputEvent::TouchAt(id, TouchPhase::Began, p));
            } else if (it != _fingers.end()) {
                const bool up = event.type == SDL_FINGERUP;
                it->at = p;
                out.push_back(InputEvent::TouchAt(it->id, up ? TouchPhase::Ended : TouchPhase::Moved, p));
                // Erased only after the event is built, since that reads the id through `it`.
                if (up) _fingers.erase(it);
            }
            return;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                LoseFocus_(out);
            else if (event.window.event == SDL_WINDOWEVENT_LEAVE)
                out.push_back(InputEvent::HoverGone());
            return;
        case SDL_JOYDEVICEADDED:  // a pad SDL may not know: its mapping from the data folder first
            // In this event `which` is a device index, as AddMappingsOf_ expects; in the removal
            // event below it is an instance id.
            AddMappingsOf_(event.jdevice.which);
            OpenFirstGamepad_();
            return;
        case SDL_CONTROLLERDEVICEADDED:
            OpenFirstGamepad_();
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Removing a pad other than the one in use changes nothing.
            if (_pad && event.cdevice.which == _padId) {
                CloseGamepad_();
                OpenFirstGamepad_();  // another one may still be plugged in
            }
            return;
        default:
            return;
    }
}

}  // namespace zo
