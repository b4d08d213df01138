#pragma once
/// A coin on the field: the player's ship takes it for its Amount.
#include <cstdint>

#include "platform/core/game_object.h"

namespace zo {

class Coin : public Component {
    ZO_COMPONENT(Coin, Component)
public:
    /// Coins credited when the player takes it; set by the drop that creates it.
    std::int32_t Amount = 1;

    void Reflect(FieldVisitor& v) override;
    /// Runs its animation at a random speed from 0 to 1, so the coins on the field turn out of step.
    void Start() override;
    /// Taken once by the object tagged exactly "Player": credits Amount, plays the coin sound and
    /// leaves the field. Bullets (tagged "...Bullet") never take a coin.
    void OnTriggerEnter2D(GameObject& other) override;

private:
    bool _isTaked = false;
};

}  // namespace zo
