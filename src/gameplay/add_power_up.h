#pragma once
/// A power-up pickup on the field: the player's ship takes it and gets its Powerup.
#include <memory>

#include "gameplay/powerup_info.h"
#include "platform/core/game_object.h"

namespace zo {

class AddPowerUp : public Component {
    ZO_COMPONENT(AddPowerUp, Component)
public:
    /// What this pickup does.
    std::shared_ptr<const PowerupInfo> Powerup;

    void Reflect(FieldVisitor& v) override;
    /// Taken once by the player's ship (tagged exactly "Player", carrying a Player): applies
    /// Powerup to it and leaves the field. An object tagged "Player" that is no ship leaves the
    /// pickup where it is.
    void OnTriggerEnter2D(GameObject& other) override;

private:
    bool _taked = false;
};

}  // namespace zo
