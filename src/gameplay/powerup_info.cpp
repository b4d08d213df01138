/*
 * Reads a power-up entry's fields and applies its effect: AddPowerup logs the kind, then hands the
 * work to the player. One name table serves both reading and logging, so its order must match the
 * enum's values.
 */
#include "gameplay/powerup_info.h"

#include <string>

#include "combat/player.h"
#include "platform/core/log.h"
#include "platform/render/sprite_renderer.h"

namespace zo {

std::string_view EnumName(PowerupType type) {
    const auto index = static_cast<std::int32_t>(type);
    // The index is signed, so both ends are checked: 0 to 2 pass, while -1 and 3 give an empty
    // view.
    if (index < 0 || index >= static_cast<std::int32_t>(std::size(kPowerupTypeNames))) return {};
    return kPowerupTypeNames[index];
}

void PowerupInfo::Reflect(FieldVisitor& v) {
    v.EnumField("Type", Type, kPowerupTypeNames);
    v.AssetField("Sprite", &Sprite, SpriteAssetType());
    v.Field("Template", Template);
}

void PowerupInfo::AddPowerup(Player& player) const {
    // A value outside the three kinds is shown by its number.
    const std::string_view name = EnumName(Type);
    if (name.empty())
        Log::Info("AddPowerup: Type = {0}", static_cast<std::int32_t>(Type));
    else
        Log::Info("AddPowerup: Type = {0}", name);

    // There is no default: a value outside the three kinds is logged and then changes nothing.
    switch (Type) {
        case PowerupType::health:
            player.RestoreHealth();
            break;
        case PowerupType::shield:
            // Without a Template the player is not touched.
            if (const GameObject* shield = Template.get()) player.AttachObject(*shield);
            break;
        case PowerupType::gun_upgrade:
            player.UpgradeGuns();
            break;
    }
}

}  // namespace zo
