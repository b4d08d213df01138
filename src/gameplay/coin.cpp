/*
 * A coin starts its animation at a random pace and, on its first contact with the player, pays the
 * game controller and removes itself.
 */
#include "gameplay/coin.h"

#include "audio/sound_manager.h"
#include "gameplay/game_controller.h"
#include "gameplay/tag_names.h"
#include "platform/core/animation.h"
#include "platform/core/world.h"

namespace zo {

void Coin::Reflect(FieldVisitor& v) { v.Field("Amount", Amount); }

void Coin::Start() {
    if (Animation* animation = gameObject().GetComponent<Animation>())
        animation->Speed = world().random().Range(0.0f, 1.0f);
}

void Coin::OnTriggerEnter2D(GameObject& other) {
    if (_isTaked || other.tag() != TagNames::Player) return;
    // Set first: a second contact before the end-of-frame destruction must not pay again.
    _isTaked = true;
    // Controller and sound manager are looked up at contact; with either absent the coin still
    // leaves the field.
    if (GameController* controller = GameController::Instance.get()) controller->AddCoins(Amount);
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayCoin();
    world().Destroy(gameObject());
}

}  // namespace zo
