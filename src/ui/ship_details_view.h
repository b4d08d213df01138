#pragma once
/// What the main screen shows of the entry in the ship selector besides its price: the ship's
/// name and figures, an "owned" label, a play button that is only live for an owned ship (and
/// then says why), how many coins are missing to buy the ship, and the question a keyboard or
/// gamepad purchase asks first: a key press never spends coins without a confirmation.
#include <memory>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace zo {

class Button;
class DialogController;
class Text;
class ShipInfo;

class ShipDetailsView : public Component {
    ZO_COMPONENT(ShipDetailsView, Component)
public:
    /// The entry's name.
    Ref<Text> NameText;
    /// The entry's firepower (damage per second of its guns), health and speed.
    Ref<Text> StatsText;
    /// Shown while the entry is owned.
    Ref<GameObject> OwnedLabel;
    /// Interactable while the entry is owned: a ship that is not owned cannot be played.
    Ref<Button> PlayButton;
    /// The play button's icon and label, shown for an owned ship; LockedLabel (on the same button)
    /// for one that is not owned, saying why it cannot be played.
    Ref<GameObject> PlayIcon;
    Ref<GameObject> PlayLabel;
    Ref<GameObject> LockedLabel;
    /// The play button's fill and outline while the ship is not owned: grey, so that the button
    /// does not look pressable. The authored colours come back for an owned ship.
    Color LockedColor{0.24f, 0.27f, 0.33f, 0.9f};
    Color LockedOutlineColor{0.55f, 0.58f, 0.65f, 0.6f};
    /// Under the price: how many coins are missing, while the coins do not reach it.
    Ref<Text> MissingCoinsText;
    /// The question before a purchase made with a key, and its text.
    Ref<DialogController> BuyDialog;
    Ref<Text> BuyQuestionText;

    void Reflect(FieldVisitor& v) override;
    /// Follows the selector's entry and whether it is owned (a purchase changes that).
    void Update() override;

    /// The main action for the shown ship, for keyboards and gamepads: presses the play button for
    /// an owned ship; for one that is not owned, AskToBuy.
    void PressPrimary();
    /// The buy button's action (a click or a tap, a key, a pad): for a ship that is not owned and
    /// within reach, asks through BuyDialog whether to buy it (without a dialog: buys it). Coins
    /// are never spent without a confirmation.
    void AskToBuy();
    /// The dialog's yes: closes it and buys the shown ship, if it can still be bought.
    void ConfirmPurchase();

    /// The figures the card shows for `ship`: "FIREPOWER 37    HEALTH 100    SPEED 6", from the
    /// ship's template (its guns at their authored level).
    static std::string StatsLine(const ShipInfo& ship);

    static void Operations(OperationTable<ShipDetailsView>& t) {
        t.Add<&ShipDetailsView::PressPrimary>("PressPrimary");
        t.Add<&ShipDetailsView::AskToBuy>("AskToBuy");
        t.Add<&ShipDetailsView::ConfirmPurchase>("ConfirmPurchase");
    }

private:
    void Show_(const ShipInfo& ship, bool owned, std::int64_t coins);

    std::shared_ptr<const ShipInfo> _shown;
    bool _playColorsKnown = false;
    Color _playColor, _playOutlineColor;
    bool _shownOwned = false;
    std::int64_t _shownCoins = -1;
};

}  // namespace zo
