#pragma once
/// The keyboard's state and the named axes.
///
/// An axis's value is the sum of the device's axis (keys, plus the analog value a gamepad or a
/// script sets) and the on-screen joystick's axis of the same name, clamped to -1..1. The keys are
/// the player's bindings (key_bindings.h); by default:
///   Horizontal: Left or A -1, Right or D +1     Vertical: Down or S -1, Up or W +1
///   Jump: Space 1
/// Values are raw (no smoothing): a key gives full deflection from the frame it goes down.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input/key_bindings.h"

namespace zo {

class InputAxes {
public:
    /// Starts a frame: forgets which keys went down or up last frame, then applies the key changes
    /// that were held over from it.
    void BeginFrame();
    /// A key went down or up (`name` in its canonical spelling). A key changes at most once a
    /// frame; further changes in the same frame are held over to the next frames in order, so a
    /// key pressed and released within one frame is down for that frame, and each of several
    /// quick taps is a press of its own.
    void SetKey(std::string_view name, bool down);
    bool GetKey(std::string_view name) const;
    bool GetKeyDown(std::string_view name) const;
    bool GetKeyUp(std::string_view name) const;
    /// The keys that went down this frame, in order.
    const std::vector<std::string>& KeysDown() const { return _down; }
    /// The keys held now, in the order they went down.
    const std::vector<std::string>& KeysHeld() const { return _held; }
    /// The analog parts of the device axes set so far, by axis name.
    const std::vector<std::pair<std::string, float>>& DeviceAxisValues() const { return _device; }

    /// The keys the axes and the actions read.
    void SetBindings(const KeyBindings& bindings) { _bindings = bindings; }
    const KeyBindings& Bindings() const { return _bindings; }
    /// Whether a key of `action` went down this frame.
    bool GetActionDown(InputAction action) const;

    /// The analog part of a device axis (gamepad stick or button, or a script's "axis" event);
    /// it holds until set again.
    void SetDeviceAxis(std::string_view name, float value);
    /// Starts the on-screen joystick's axes afresh (all 0) for this frame.
    void ClearJoystick();
    /// Adds an on-screen control's deflection to a joystick axis.
    void AddJoystick(std::string_view name, float value);

    /// Keys plus the analog value, clamped to -1..1.
    float DeviceAxis(std::string_view name) const;
    float JoystickAxis(std::string_view name) const;
    /// The device axis plus the joystick axis, clamped to -1..1; 0 for an axis nothing feeds.
    float GetAxis(std::string_view name) const;

private:
    using Values = std::vector<std::pair<std::string, float>>;
    static float Find_(const Values& values, std::string_view name);
    static float& Slot_(Values& values, std::string_view name);
    static bool Has_(const std::vector<std::string>& list, std::string_view name);
    bool IsWaiting_(std::string_view name) const;
    /// Whether a key of `action` is held.
    bool ActionHeld_(InputAction action) const;

    KeyBindings _bindings = KeyBindings::Defaults();
    std::vector<std::string> _held, _down, _up;
    std::vector<std::pair<std::string, bool>> _waiting;  // key changes held over to later frames
    Values _device, _joystick;
};

}  // namespace zo
