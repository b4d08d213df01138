#pragma once
/// What the main screen shows of the entry in the ship selector besides its price: the ship's
/// name and figures, an "owned" label, and a play button that is only live for an owned ship.
#include <memory>

#include "platform/core/game_object.h"

namespace zo {

class Button;
class Text;
class ShipInfo;

class ShipDetailsView : public Component {
    ZO_COMPONENT(ShipDetailsView, Component)
public:
    /// The entry's name.
    Ref<Text> NameText;
    /// The entry's damage, health and shield.
    Ref<Text> StatsText;
    /// Shown while the entry is owned.
    Ref<GameObject> OwnedLabel;
    /// Interactable while the entry is owned: a ship that is not owned cannot be played.
    Ref<Button> PlayButton;

    void Reflect(FieldVisitor& v) override;
    /// Follows the selector's entry and whether it is owned (a purchase changes that).
    void Update() override;

    /// The main action for the shown ship, for keyboards and gamepads: presses the play button for
    /// an owned ship, and the buy button (when it can be pressed) for one that is not owned.
    void PressPrimary();

    static void Operations(OperationTable<ShipDetailsView>& t) {
        t.Add<&ShipDetailsView::PressPrimary>("PressPrimary");
    }

private:
    void Show_(const ShipInfo& ship, bool owned);

    std::shared_ptr<const ShipInfo> _shown;
    bool _shownOwned = false;
};

}  // namespace zo
