/*
 * Redraws the ship card when something it shows has changed, and carries a purchase from question
 * to confirmation. Update compares the selector's entry, its ownership and the coin count with the
 * values last drawn, and calls Show_ on a difference. PressPrimary branches on ownership: the play
 * button for an owned ship, AskToBuy for another. AskToBuy and ConfirmPurchase both pass through
 * PurchasableSelection, so the buy button's live state decides at both steps.
 */
#include "ui/ship_details_view.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "combat/firepower.h"
#include "combat/player.h"
#include "platform/widgets/button.h"
#include "platform/widgets/text.h"
#include "platform/widgets/ui_image.h"
#include "services/game_manager.h"
#include "ui/dialog_controller.h"
#include "ui/number_format.h"
#include "ui/ship_selector.h"

namespace zo {

// The private members are left out: the last drawn values and the remembered play colours are
// filled in at run time.
void ShipDetailsView::Reflect(FieldVisitor& v) {
    v.Field("NameText", NameText);
    v.Field("StatsText", StatsText);
    v.Field("OwnedLabel", OwnedLabel);
    v.Field("PlayButton", PlayButton);
    v.Field("PlayIcon", PlayIcon);
    v.Field("PlayLabel", PlayLabel);
    v.Field("LockedLabel", LockedLabel);
    v.Field("LockedColor", LockedColor);
    v.Field("LockedOutlineColor", LockedOutlineColor);
    v.Field("MissingCoinsText", MissingCoinsText);
    v.Field("BuyDialog", BuyDialog);
    v.Field("BuyQuestionText", BuyQuestionText);
}

void ShipDetailsView::Update() {
    const ShipSelector* selector = ShipSelector::Instance.get();
    if (!selector || !selector->Selected) return;
    const bool owned = IsShipOwned(*selector->Selected);
    const std::int64_t coins = GameManager::Instance().GameProgress().Coins();
    // Entries are compared by pointer, not by content. _shown starts empty, so the first selected
    // entry always gets drawn.
    if (selector->Selected == _shown && owned == _shownOwned && coins == _shownCoins) return;
    _shown = selector->Selected;
    _shownOwned = owned;
    _shownCoins = coins;
    Show_(*_shown, owned, coins);
}

void ShipDetailsView::PressPrimary() {
    const ShipSelector* selector = ShipSelector::Instance.get();
    if (!selector || !selector->Selected) return;
    if (IsShipOwned(*selector->Selected)) {
        if (Button* play = PlayButton.get(); play && play->isActiveAndEnabled()) play->Press();
        return;
    }
    AskToBuy();
}

namespace {
/// The selector, when its shown ship is not owned and its buy button is live (the coins reach it).
ShipSelector* PurchasableSelection() {
    ShipSelector* selector = ShipSelector::Instance.get();
    if (!selector || !selector->Selected || IsShipOwned(*selector->Selected)) return nullptr;
    const Button* buy = selector->BuyShipButton.get();
    if (!buy || !buy->isActiveAndEnabled() || !buy->interactable) return nullptr;
    return selector;
}
}  // namespace

void ShipDetailsView::AskToBuy() {
    ShipSelector* selector = PurchasableSelection();
    if (!selector) return;
    DialogController* dialog = BuyDialog.get();
    if (!dialog) {
        selector->BuySelectedShip();
        return;
    }
    const ShipInfo& ship = *selector->Selected;
    if (Text* question = BuyQuestionText.get())
        question->text = "Buy " + ship.Name + " for " + FormatN0(ship.Value) + " coins?";
    dialog->Show();
}

void ShipDetailsView::ConfirmPurchase() {
    if (DialogController* dialog = BuyDialog.get()) dialog->Hide();
    // The conditions are checked again because the selection, ownership or coins may have changed
    // since the question was asked; the dialog closes either way.
    if (ShipSelector* selector = PurchasableSelection()) selector->BuySelectedShip();
}

std::string ShipDetailsView::StatsLine(const ShipInfo& ship) {
    // Firepower from the ship's own guns, so the card cannot say less than the ship delivers.
    const GameObject* tmpl = ship.Template.get();
    const Player* player = tmpl ? tmpl->GetComponent<Player>() : nullptr;
    const long firepower = tmpl ? std::lround(Firepower(*tmpl)) : 0L;
    // Without a Player on the template, health falls back to the catalogue's figure and the speed
    // part is dropped; without a template, firepower reads 0.
    const std::int32_t health = player ? static_cast<std::int32_t>(std::lround(player->MaxHealth)) : ship.Health;
    std::string line = "FIREPOWER " + std::to_string(firepower) + "    HEALTH " + std::to_string(health);
    // The g format drops trailing zeros: 6.0 gives "6", 6.5 gives "6.5".
    if (player) line += "    SPEED " + fmt::format("{:g}", player->Speed);
    return line;
}

// Each widget reference is tested on its own, so a card that lacks some of them still fills in the
// rest.
void ShipDetailsView::Show_(const ShipInfo& ship, bool owned, std::int64_t coins) {
    if (Text* name = NameText.get()) name->text = ship.Name;
    if (Text* stats = StatsText.get()) stats->text = StatsLine(ship);
    if (GameObject* label = OwnedLabel.get()) label->SetActive(owned);
    if (Button* play = PlayButton.get()) {
        play->interactable = owned;
        if (auto* image = play->gameObject().GetComponent<UiImage>()) {
            // The authored colours are read once, before the first overwrite. Reading them on
            // every call would pick up the locked grey after an unowned ship, and an owned one
            // would then stay grey.
            if (!_playColorsKnown) {
                _playColorsKnown = true;
                _playColor = image->color;
                _playOutlineColor = image->outlineColor;
            }
            image->color = owned ? _playColor : LockedColor;
            image->outlineColor = owned ? _playOutlineColor : LockedOutlineColor;
        }
    }
    if (GameObject* icon = PlayIcon.get()) icon->SetActive(owned);
    if (GameObject* label = PlayLabel.get()) label->SetActive(owned);
    if (GameObject* locked = LockedLabel.get()) locked->SetActive(!owned);
    if (Text* missing = MissingCoinsText.get()) {
        // Positive while the price is out of reach: a price of 1500 with 250 coins leaves 1250,
        // shown as "1,250 more coins needed" with a comma separator. At zero or below, or for an
        // owned ship, the text is emptied.
        const std::int64_t missingCoins = static_cast<std::int64_t>(ship.Value) - coins;
        missing->text = !owned && missingCoins > 0
                            ? FormatN0(missingCoins) + (missingCoins == 1 ? " more coin needed" : " more coins needed")
                            : std::string();
    }
}

}  // namespace zo
