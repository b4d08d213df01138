#pragma once
/// Turns the player's input into movement and fire of the player's ship.
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "progress/control_mode_type.h"

namespace zo {

class InputSystem;
class Player;
struct Touch;

/// On every player ship. In touch mode the ship heads for a point one unit above the first
/// finger on the field (touches over the interface are ignored; lifting the finger stops the
/// ship); in joystick mode, and in touch mode with no finger down, the axes "Horizontal" and
/// "Vertical" steer it and "Jump" fires. The control mode is read once, before the first frame.
class InputController : public Component {
    ZO_COMPONENT(InputController, Component)
public:
    /// Takes the ship of its own object and the control mode of the settings record.
    void Start() override;
    /// The input step.
    void Update() override;

private:
    void TouchStep_(const InputSystem& input, const Touch& touch, Player& player);
    void AxisStep_(const InputSystem* input, Player& player);

    /// Where the ship aims relative to the finger, world units: one unit above it.
    Vec2 _offset{0.0f, 1.0f};
    Ref<Player> _player;
    ControlModeType _controlMode = ControlModeType::touch;
};

}  // namespace zo
