#include "input/input_controller.h"

#include "combat/player.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "services/game_manager.h"

namespace zo {

void InputController::Start() {
    _player = gameObject().GetComponent<Player>();
    _controlMode = GameManager::Instance().GameSettings().ControlMode();
}

void InputController::Update() {
    Player* player = _player.get();
    if (!player) return;
    const InputSystem* input = InputSystem::Of(world());
    if (_controlMode == ControlModeType::touch && input && input->touchCount() > 0) {
        TouchStep_(*input, input->GetTouch(0), *player);
        return;
    }
    AxisStep_(input, *player);
}

void InputController::TouchStep_(const InputSystem& input, const Touch& touch, Player& player) {
    // A finger on a button or the pause control steers nothing, not even when it is lifted.
    if (input.IsPointerOverGameObject(touch.fingerId)) return;
    const Camera* camera = world().mainCamera();
    if (!camera) return;
    const Vec3 point = camera->ScreenToWorldPoint(touch.position);
    const Vec3 target{point.x + _offset.x, point.y + _offset.y, point.z};
    const Vec3 ship = gameObject().position();
    // Move multiplies by Speed: the ship slows down as it nears the target and rests on it.
    player.Move({target.x - ship.x, target.y - ship.y, -ship.z});
    if (touch.phase == TouchPhase::Ended) player.Stop();
}

void InputController::AxisStep_(const InputSystem* input, Player& player) {
    // Without an input facility nothing is pressed: the ship stands.
    const float h = input ? input->GetAxis("Horizontal") : 0.0f;
    const float v = input ? input->GetAxis("Vertical") : 0.0f;
    player.Move({h, v, 0.0f});
    if (input && input->GetAxis("Jump") > 0.0f) player.Fire();
}

}  // namespace zo
