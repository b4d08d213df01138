#pragma once
/// A keyboard and gamepad shortcut for an interface action, so that the menus work without a
/// mouse or a touch screen: a press of one of its keys, or a push of an input axis past half-way
/// in its direction (the arrow keys, the gamepad's stick and pad feed "Horizontal", Space and the
/// gamepad's A button "Jump"), runs the calls bound to OnPress.
///
/// A shortcut belongs to a layer of the screen: with `Dialog` set it works only while that dialog
/// is open and no dialog drawn above it (later in the scene) is open, otherwise only while no
/// dialog is open; never while the loading panel covers the
/// screen. A key or axis already held when the shortcut comes into play must be let go first, so
/// that a button held through a change of screen does not press the next screen's shortcut.
/// `ArmDelay` keeps a shortcut deaf for a moment after its layer comes into play, so that a
/// player still hammering the fire button when a card appears does not dismiss it unseen.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"

namespace zo {

class DialogController;
class InputSystem;

class KeyShortcut : public Component {
    ZO_COMPONENT(KeyShortcut, Component)
public:
    /// Key names separated by spaces ("Return"); see the input facility's key names.
    std::string Keys;
    /// An input axis ("Horizontal", "Jump"), or empty for none.
    std::string Axis;
    /// The way the axis must be pushed: 1 or -1.
    float AxisDirection = 1.0f;
    /// The dialog the shortcut belongs to, or none for the screen under the dialogs.
    Ref<DialogController> Dialog;
    /// Seconds of real time, after the layer comes into play, during which presses are ignored.
    float ArmDelay = 0.0f;
    std::vector<OperationBinding> OnPress;

    void Reflect(FieldVisitor& v) override;
    void Update() override;

    /// Whether the shortcut's layer is the one the player is working in now.
    bool InPlay() const;

private:
    /// Whether one of the keys or the axis is held, and whether one was pressed this frame.
    void ReadInput_(const InputSystem& input, bool& held, bool& pressed);

    bool _armed = false;
    /// Real seconds the layer has been in play without a break.
    float _inPlayFor = 0.0f;
    bool _axisWasPushed = false;
};

}  // namespace zo
