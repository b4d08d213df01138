#include "combat/spawn_shelter.h"

#include "combat/player.h"
#include "combat/shield.h"
#include "gameplay/game_controller.h"
#include "platform/core/world.h"
#include "ui/game_ui_controller.h"

namespace zo {

void SpawnShelter::Reflect(FieldVisitor& v) {
    v.Field("Shelter", Shelter);
    v.Field("Seconds", Seconds);
}

void SpawnShelter::Start() {
    // Only a ship in a game is sheltered (not the ship selector's preview).
    if (!GameController::Instance.get()) return;
    Player* player = gameObject().GetComponent<Player>();
    const GameObject* bubble = Shelter.get();
    if (!player || !bubble || Seconds <= 0.0f) return;
    player->AttachObject(*bubble);
    const std::string name = bubble->name() + "(Clone)";
    for (GameObject* child : gameObject().children())
        if (child->name() == name && !child->isDestroyPending()) _bubble = Ref<GameObject>(child);
    StartCoroutine(Shelter_());
}

Routine SpawnShelter::Shelter_() {
    co_await WaitGameSeconds(Seconds);
    GameObject* bubble = _bubble.get();
    if (!bubble) co_return;
    world().Destroy(*bubble);
    _bubble.reset();
    // The bar goes back to what is left: a shield picked up meanwhile, or nothing.
    float left = 0.0f;
    for (GameObject* child : gameObject().children()) {
        if (child == bubble || child->isDestroyPending()) continue;
        if (const Shield* shield = child->GetComponent<Shield>()) left = shield->HealthPercent();
    }
    if (GameUIController* ui = GameUIController::Instance.get()) ui->UpdateShieldSlider(left);
}

}  // namespace zo
