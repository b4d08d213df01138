/*
 * Keeps track of held keys and combines them with analog device values and on-screen controls into
 * named axis values. Key changes enter through SetKey, which either applies them to the held, down
 * and up lists or parks them in a waiting queue that BeginFrame replays. Axis reads are computed
 * afresh from those lists and two value tables, so no combined value is stored. BeginFrame has to
 * precede a frame's key changes, because it empties the down and up lists.
 */
#include "platform/input/input_axes.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/math.h"

namespace zo {

namespace {

// The actions that push each axis down and up.
struct AxisActions {
    std::string_view axis;
    // Empty for an axis that keys can only push up: Jump reads 0 or 1 from its keys.
    std::optional<InputAction> negative;
    InputAction positive;
};

constexpr AxisActions kAxes[] = {
    {"Horizontal", InputAction::MoveLeft, InputAction::MoveRight},
    {"Vertical", InputAction::MoveDown, InputAction::MoveUp},
    {"Jump", std::nullopt, InputAction::Fire},
};

// NaN becomes 0, so an undefined input reads as an axis at rest.
float ClampAxis(float v) { return std::isnan(v) ? 0.0f : Clamp(v, -1.0f, 1.0f); }

}  // namespace

bool InputAxes::Has_(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

float InputAxes::Find_(const Values& values, std::string_view name) {
    for (const auto& [n, v] : values)
        if (n == name) return v;
    return 0.0f;
}

float& InputAxes::Slot_(Values& values, std::string_view name) {
    for (auto& [n, v] : values)
        if (n == name) return v;
    // The returned reference points into the vector and a later insertion can invalidate it, so
    // callers use it at once.
    values.emplace_back(std::string(name), 0.0f);
    return values.back().second;
}

void InputAxes::BeginFrame() {
    _down.clear();
    _up.clear();
    std::vector<std::pair<std::string, bool>> waiting;
    // The queue must be empty before the replay, because SetKey queues again any key it still
    // finds there. Of a waiting down, up, down, the first is applied and the other two go back in
    // the same order.
    waiting.swap(_waiting);
    for (const auto& [key, down] : waiting) SetKey(key, down);
}

bool InputAxes::IsWaiting_(std::string_view name) const {
    return std::any_of(_waiting.begin(), _waiting.end(), [&](const auto& change) { return change.first == name; });
}

void InputAxes::SetKey(std::string_view name, bool down) {
    const bool held = Has_(_held, name);
    // A key changes at most once a frame: a change after that waits, in order, for the next
    // frames, so that every press of quick taps is held for at least one frame and seen.
    if (IsWaiting_(name)) {
        _waiting.emplace_back(name, down);
        return;
    }
    if (down == held) return;  // a repeat, or a release of a key that is not down
    if (Has_(_down, name) || Has_(_up, name)) {
        _waiting.emplace_back(name, down);
        return;
    }
    if (down) {
        _held.emplace_back(name);
        _down.emplace_back(name);
    } else {
        std::erase(_held, name);
        _up.emplace_back(name);
    }
}

bool InputAxes::GetKey(std::string_view name) const { return Has_(_held, name); }
bool InputAxes::GetKeyDown(std::string_view name) const { return Has_(_down, name); }
bool InputAxes::GetKeyUp(std::string_view name) const { return Has_(_up, name); }

void InputAxes::SetDeviceAxis(std::string_view name, float value) { Slot_(_device, name) = ClampAxis(value); }

void InputAxes::ClearJoystick() {
    for (auto& entry : _joystick) entry.second = 0.0f;
}

void InputAxes::AddJoystick(std::string_view name, float value) {
    // The running sum stays unclamped: 0.8 and 0.7 store 1.5, which JoystickAxis reads as 1. A NaN
    // is skipped because it would spoil the sum until the next clear.
    if (!std::isnan(value)) Slot_(_joystick, name) += value;
}

bool InputAxes::ActionHeld_(InputAction action) const {
    for (std::size_t slot = 0; slot < KeyBindings::kKeysPerAction; ++slot)
        if (const std::string& key = _bindings.Key(action, slot); !key.empty() && GetKey(key)) return true;
    return false;
}

bool InputAxes::GetActionDown(InputAction action) const {
    for (std::size_t slot = 0; slot < KeyBindings::kKeysPerAction; ++slot)
        if (const std::string& key = _bindings.Key(action, slot); !key.empty() && GetKeyDown(key)) return true;
    return false;
}

float InputAxes::DeviceAxis(std::string_view name) const {
    float keys = 0.0f;
    for (const AxisActions& a : kAxes) {
        if (a.axis != name) continue;
        // Opposite keys held together cancel to 0.
        if (a.negative && ActionHeld_(*a.negative)) keys -= 1.0f;
        if (ActionHeld_(a.positive)) keys += 1.0f;
    }
    return ClampAxis(keys + Find_(_device, name));
}

float InputAxes::JoystickAxis(std::string_view name) const { return ClampAxis(Find_(_joystick, name)); }

// Each part is clamped before the addition: a key at 1 plus a stick at 0.5 counts as 1, so a
// joystick at -1 brings the result to 0, not 0.5.
float InputAxes::GetAxis(std::string_view name) const { return ClampAxis(DeviceAxis(name) + JoystickAxis(name)); }

}  // namespace zo
