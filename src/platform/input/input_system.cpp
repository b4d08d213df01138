/*
 * Runs one frame of input: it gathers events from the queue, the gamepad and a scripted source,
 * shows them to the recorder, and passes them one by one to the platform layer, the game's own
 * state, or both. The router works on the touches only after the last event has been applied, and
 * the on-screen controls then fill the joystick axes. The recorder sees the list before it is
 * split, so it also receives events that an overlay takes.
 */
#include "platform/input/input_system.h"

#include <filesystem>

#include "platform/core/log.h"
#include "platform/input/on_screen_controls.h"
#include "platform/input/sdl_input.h"
#include "platform/widgets/click_object.h"
#include "platform/widgets/platform_layer.h"
#include "platform/widgets/raycast.h"

namespace zo {

InputSystem::InputSystem(World& world) : _world(world) { world.systems().input = this; }

InputSystem::~InputSystem() {
    // The vibrator callback captures this object, so it must be removed before the object is gone.
    if (_vibrator) _world.haptics().SetVibrator({});
    // Another input system may have registered since; its pointer is left alone.
    if (_world.systems().input == this) _world.systems().input = nullptr;
}

InputSystem* InputSystem::Of(World& world) { return static_cast<InputSystem*>(world.systems().input); }

void InputSystem::Push(InputEvent event) { _queued.push_back(std::move(event)); }

bool InputSystem::EnableDevices(const Display* display, std::string* error) {
    // A repeated call keeps the existing devices, and the display they were made with, and only
    // tries to open the gamepads again.
    if (!_devices) _devices = std::make_unique<SdlInput>(display, _world);
    if (!_vibrator) {
        _world.haptics().SetVibrator([this] { Vibrate(); });
        _vibrator = true;
    }
    return _devices->OpenGamepads(error);
}

std::int32_t InputSystem::AddGamepadMappings(const std::string& path, std::string* error) {
    if (!_devices) {  // headless runs read no pad, so they need no mappings
        if (error) *error = "the gamepads are not enabled";
        return -1;
    }
    std::error_code ec;
    // This overload reports through the error code instead of throwing, so a path that cannot be
    // examined also gives 0.
    if (!std::filesystem::is_regular_file(path, ec)) return 0;
    return _devices->AddMappings(path, error);
}

void InputSystem::BeginKeyCapture() {
    _capturing = true;
    // Drops a key caught earlier but not collected, so it cannot pass for the new answer.
    _captured.reset();
}

void InputSystem::CancelKeyCapture() {
    _capturing = false;
    _captured.reset();
}

std::optional<std::string> InputSystem::TakeCapturedKey() {
    std::optional<std::string> key = std::move(_captured);
    // A moved-from optional still holds a value, so the reset is what makes a key come out only
    // once.
    _captured.reset();
    return key;
}

void InputSystem::HandleEvent(const SDL_Event& event) {
    if (_devices) _devices->HandleEvent(event, _queued);
}

void InputSystem::Run(World& world) {
    const std::int64_t frame = world.time().frameCount;
    _touches.BeginFrame();
    _axes.BeginFrame();

    // After the swap, an event pushed while this frame is being processed lands in the queue for
    // the next one.
    _frame.swap(_queued);
    _queued.clear();
    if (_devices) _devices->PollGamepad(_frame);
    // The source appends after the device events, so a scripted value for the same axis is applied
    // last and stays.
    if (_source) _source->EventsForFrame(frame, world.screen(), _frame);
    if (_recorder) _recorder->Record(frame, world.screen(), _frame);
    if (_platformLayer) {
        const ScreenInfo& screen = world.screen();
        _platformLayer->BeginFrame(world.time().unscaledDeltaTime,
                                   {static_cast<float>(screen.width), static_cast<float>(screen.height)},
                                   screen.safeArea);
    }
    for (const InputEvent& e : _frame)
        if (!ToPlatformLayer_(e)) Apply_(world, e);
    _frame.clear();

    _router.Process(world, _touches.Touches(), _hasHover ? std::optional<Vec2>(_hover) : std::nullopt);
    // Feeding after the router lets the axes reflect this frame's drag.
    FeedJoystick_(world);
}

bool InputSystem::ToPlatformLayer_(const InputEvent& e) {
    if (!_platformLayer) return false;
    PlatformLayer& layer = *_platformLayer;
    const bool front = layer.Front() != nullptr;
    switch (e.kind) {
        case InputEvent::Kind::Touch:
            if (e.phase == TouchPhase::Began) {
                if (!front) return false;
                layer.PointerDown(e.fingerId, e.position);
                return true;
            }
            // A finger is followed by whoever got its press.
            if (!layer.OwnsPointer(e.fingerId)) return false;
            if (e.phase == TouchPhase::Moved || e.phase == TouchPhase::Stationary)
                layer.PointerMove(e.fingerId, e.position);
            else
                layer.PointerUp(e.fingerId, e.position, e.phase == TouchPhase::Canceled);
            return true;
        case InputEvent::Kind::KeyDown:
            if (!front) return false;
            layer.KeyDown(e.name);
            return true;
        case InputEvent::Kind::Axis:
            // A stick let go reaches the game too, so that nothing stays pushed under the overlay.
            if (!front) return false;
            layer.Axis(e.name, e.value);
            // A value of 0.4 stays with the layer, while 0 goes to both.
            return e.value != 0.0f;
        case InputEvent::Kind::Click: {
            std::string error;
            // The layer is tried first even with no overlay in front. If it fails then, the click
            // falls through to the game's objects; behind an overlay it is reported and dropped.
            if (layer.Click(e.name, &error)) return true;
            if (!front) return false;
            if (_onClickError)
                _onClickError("cannot click " + e.name + ": a platform overlay is in front (" + error + ")");
            else
                Log::Warning("Cannot click {0}: a platform overlay is in front ({1})", e.name, error);
            return true;
        }
        case InputEvent::Kind::Hover:
            layer.Hover(e.position);
            // The layer hears of the hover either way. While an overlay is in front, the game
            // keeps its previous hover position.
            return front;
        case InputEvent::Kind::HoverEnd:
            layer.Hover(std::nullopt);
            return false;
        case InputEvent::Kind::Wheel:
            layer.Wheel(e.value);
            return true;
        case InputEvent::Kind::KeyUp:
            // Releases reach the game even under an overlay, so a key held when it opened does not
            // stay down. SetKey ignores the release of a key the game never saw pressed.
            return false;
    }
    return false;
}

void InputSystem::Apply_(World& world, const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::KeyDown:
            _lastDevice = e.fromGamepad ? InputDevice::Gamepad : InputDevice::Keyboard;
            // A gamepad's key does not end the capture and goes on to the axes as usual.
            if (_capturing && !e.fromGamepad) {  // the key is the answer, not a press in the game
                _capturing = false;
                _captured = e.name;
                break;
            }
            _axes.SetKey(e.name, true);
            break;
        case InputEvent::Kind::KeyUp:
            _axes.SetKey(e.name, false);
            break;
        case InputEvent::Kind::Axis:
            // Only at least half deflection switches the device, so a stick resting at 0.1 or
            // returning to 0 leaves it alone. The value is stored in any case.
            if (e.value >= 0.5f || e.value <= -0.5f) _lastDevice = InputDevice::Gamepad;
            _axes.SetDeviceAxis(e.name, e.value);
            break;
        case InputEvent::Kind::Touch:
            if (e.phase == TouchPhase::Began) _lastDevice = InputDevice::Touch;
            _touches.Apply(e.fingerId, e.phase, e.position);
            break;
        case InputEvent::Kind::Click: {
            std::string error;
            if (!ClickObject(world, e.name, &error)) {
                if (_onClickError)
                    _onClickError("cannot click " + e.name + ": " + error);
                else
                    Log::Warning("Cannot click {0}: {1}", e.name, error);
            }
            break;
        }
        case InputEvent::Kind::Hover:
            _hasHover = true;
            _hover = e.position;
            break;
        case InputEvent::Kind::HoverEnd:
            _hasHover = false;
            break;
        case InputEvent::Kind::Wheel:  // only platform views scroll
            break;
    }
}

void InputSystem::FeedJoystick_(World& world) {
    _axes.ClearJoystick();
    world.ForEachOfType(OnScreenStick::StaticType(),
                        [&](Component* c) { static_cast<OnScreenStick*>(c)->Feed(_axes); });
    world.ForEachOfType(OnScreenButton::StaticType(),
                        [&](Component* c) { static_cast<OnScreenButton*>(c)->Feed(_axes); });
}

Touch InputSystem::GetTouch(std::int32_t index) const {
    const auto& list = _touches.Touches();
    // The negative test comes first, because the cast would turn -1 into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return {};
    return list[static_cast<std::size_t>(index)];
}

bool InputSystem::IsPointerOverGameObject(std::int32_t fingerId) const {
    // Any negative id, not just -1, asks about the resting mouse.
    if (fingerId < 0) return _hasHover && IsPointOverInterface(_world, _hover);
    for (const Touch& t : _touches.Touches())
        if (t.fingerId == fingerId) return IsPointOverInterface(_world, t.position);
    return false;
}

void InputSystem::Vibrate() {
    if (_devices) _devices->Rumble();
}

void Vibrate(World& world) {
    if (InputSystem* input = InputSystem::Of(world)) input->Vibrate();
}

}  // namespace zo
