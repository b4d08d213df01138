#pragma once
/// The input facility: touches, keys and the named axes, read by game code during the frame.
///
/// It runs first in every frame (World::Step's input phase). Everything it knows comes in as
/// InputEvents through one path — live devices (SDL events and the gamepad, in windowed runs),
/// a scenario player, tests — so a recorder sitting on that path captures a run completely and a
/// replay of the recording rebuilds the same input frame by frame. Each frame it:
///   1. starts the frame (ended touches go, the rest rest; held-over events apply),
///   2. takes the events queued since the last frame, the gamepad's axes and the scripted
///      events of this frame, hands them to the recorder, and applies them in order,
///      (while a platform overlay is in front, presses and key downs go to it instead),
///   3. routes the touches to the interface (buttons click, sliders drag, the stick moves),
///   4. sums the on-screen controls into the joystick axes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.h"
#include "platform/input/input_axes.h"
#include "platform/input/input_event.h"
#include "platform/input/touch_tracker.h"
#include "platform/widgets/pointer_router.h"
#include "platform/widgets/touch.h"

union SDL_Event;

namespace zo {

class Display;
class SdlInput;

/// The kind of device the player used last: what the prompts on screen name.
enum class InputDevice : std::uint8_t { Keyboard, Gamepad, Touch };
class PlatformLayer;

/// Something that supplies scripted events frame by frame (the scenario player).
class InputSource {
public:
    virtual ~InputSource() = default;
    /// Appends the events due in `frame` (World's frameCount during the input phase).
    virtual void EventsForFrame(std::int64_t frame, const ScreenInfo& screen, std::vector<InputEvent>& out) = 0;
};

/// Something that keeps every frame's events (the recorder).
class InputSink {
public:
    virtual ~InputSink() = default;
    /// Called once per frame, also for frames without events, before the events are applied.
    virtual void Record(std::int64_t frame, const ScreenInfo& screen, std::span<const InputEvent> events) = 0;
};

class InputSystem : public FrameSystem {
public:
    /// Becomes `world`'s input system (which must outlive it). No device is read until
    /// EnableDevices; until then only pushed and scripted events count.
    explicit InputSystem(World& world);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    /// The input system of `world`, or nullptr when it has none.
    static InputSystem* Of(World& world);

    // ---- Feeding ----
    /// Queues an event for the next input phase.
    void Push(InputEvent event);
    /// Scripted events (not owned; null for none).
    void SetSource(InputSource* source) { _source = source; }
    /// Records every frame's events (not owned; null for none).
    void SetRecorder(InputSink* recorder) { _recorder = recorder; }
    /// Starts reading the real devices of a windowed run: the keyboard, the mouse and touches
    /// through HandleEvent, and the gamepads (SDL's game controller API, hot-plugged). `display`
    /// (may be null: event points are then play-field pixels) maps window points to the play
    /// field and must outlive this system. From then on this system is what vibrates the device
    /// (the world's Haptics::Vibrate rumbles the gamepad). False with `error` set when SDL cannot open its
    /// game controller part; keys, mouse and touches still work then.
    bool EnableDevices(const Display* display, std::string* error);
    /// Turns one SDL event into input events (keys, mouse as finger 0, touches, focus loss,
    /// gamepad plugging). Only after EnableDevices; other events are ignored.
    void HandleEvent(const SDL_Event& event);
    /// The platform layer that takes input first while one of its overlays is in front (not owned;
    /// null for none). See platform/widgets/platform_layer.h.
    void SetPlatformLayer(PlatformLayer* layer) { _platformLayer = layer; }
    /// Adds SDL game-controller mappings from a file in the community's gamecontrollerdb.txt
    /// format (one "GUID,name,a:b0,..." line per pad; SDL also reads the SDL_GAMECONTROLLERCONFIG
    /// variable itself) and opens a pad the new mappings make usable; only the mappings of pads
    /// that are plugged in reach SDL, so a file of any size within kMaxGamepadMappingsBytes costs
    /// one pass over its text. Returns the number of mappings read for this platform, 0 when the
    /// file does not exist, -1 (with `error`) when it cannot be read, holds more than the bound,
    /// or EnableDevices has not been called.
    std::int32_t AddGamepadMappings(const std::string& path, std::string* error);
    /// The platform layer in front of the game, or null.
    PlatformLayer* platformLayer() const { return _platformLayer; }
    /// Called with one line when a scripted click cannot be made (default: a warning in the log).
    void SetClickErrorHandler(std::function<void(const std::string&)> handler) { _onClickError = std::move(handler); }

    void Run(World& world) override;

    // ---- Reading (valid during the frame) ----
    std::int32_t touchCount() const { return static_cast<std::int32_t>(_touches.Touches().size()); }
    /// The touch at `index` (0 = the finger that has been down longest); an index out of range
    /// gives a default touch.
    Touch GetTouch(std::int32_t index) const;
    std::span<const Touch> touches() const { return _touches.Touches(); }
    /// The named axis: device plus on-screen joystick, -1..1.
    float GetAxis(std::string_view name) const { return _axes.GetAxis(name); }
    const InputAxes& axes() const { return _axes; }
    bool GetKey(std::string_view name) const { return _axes.GetKey(name); }
    bool GetKeyDown(std::string_view name) const { return _axes.GetKeyDown(name); }
    bool GetKeyUp(std::string_view name) const { return _axes.GetKeyUp(name); }

    // ---- Key bindings ----
    /// The keys the axes and the actions read (the player's choice from the options).
    void SetKeyBindings(const KeyBindings& bindings) { _axes.SetBindings(bindings); }
    const KeyBindings& keyBindings() const { return _axes.Bindings(); }
    /// Whether a key bound to `action` went down this frame.
    bool GetActionDown(InputAction action) const { return _axes.GetActionDown(action); }
    /// Waits for the next key that goes down and keeps it for TakeCapturedKey instead of letting
    /// the game see it (no shortcut, axis or action reacts to it): how the options ask for a key.
    void BeginKeyCapture();
    void CancelKeyCapture();
    bool IsCapturingKey() const { return _capturing; }
    /// The key caught since BeginKeyCapture, once; nothing while still waiting.
    std::optional<std::string> TakeCapturedKey();
    /// The device the player used last (keys, a gamepad, or touches and the mouse).
    InputDevice lastDevice() const { return _lastDevice; }
    /// Whether finger `fingerId` is over an interactable or touch-catching widget of an active
    /// canvas this frame (also in the frame it ends). -1 asks about the resting mouse.
    bool IsPointerOverGameObject(std::int32_t fingerId = -1) const;
    PointerRouter& router() { return _router; }

    /// A short rumble of the first gamepad, when one is connected; nothing otherwise.
    void Vibrate();

private:
    void Apply_(World& world, const InputEvent& event);
    /// Hands `event` to the platform layer when an overlay takes it; false when the game gets it.
    bool ToPlatformLayer_(const InputEvent& event);
    void FeedJoystick_(World& world);

    World& _world;
    TouchTracker _touches;
    InputAxes _axes;
    PointerRouter _router;
    std::vector<InputEvent> _queued;  // pushed since the last frame
    std::vector<InputEvent> _frame;   // this frame's events
    InputSource* _source = nullptr;
    InputSink* _recorder = nullptr;
    PlatformLayer* _platformLayer = nullptr;
    std::unique_ptr<SdlInput> _devices;
    bool _vibrator = false;  // installed as the world's vibrator
    bool _capturing = false;
    std::optional<std::string> _captured;
    InputDevice _lastDevice = InputDevice::Keyboard;
    bool _hasHover = false;
    Vec2 _hover{};
    std::function<void(const std::string&)> _onClickError;
};

/// A short rumble of the first gamepad of `world`'s input system, when there is one.
void Vibrate(World& world);

}  // namespace zo
