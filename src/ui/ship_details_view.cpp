#include "ui/ship_details_view.h"

#include <string>

#include "platform/widgets/button.h"
#include "platform/widgets/text.h"
#include "ui/ship_selector.h"

namespace zo {

void ShipDetailsView::Reflect(FieldVisitor& v) {
    v.Field("NameText", NameText);
    v.Field("StatsText", StatsText);
    v.Field("OwnedLabel", OwnedLabel);
    v.Field("PlayButton", PlayButton);
}

void ShipDetailsView::Update() {
    const ShipSelector* selector = ShipSelector::Instance.get();
    if (!selector || !selector->Selected) return;
    const bool owned = IsShipOwned(*selector->Selected);
    if (selector->Selected == _shown && owned == _shownOwned) return;
    _shown = selector->Selected;
    _shownOwned = owned;
    Show_(*_shown, owned);
}

void ShipDetailsView::PressPrimary() {
    const ShipSelector* selector = ShipSelector::Instance.get();
    if (!selector || !selector->Selected) return;
    if (IsShipOwned(*selector->Selected)) {
        if (Button* play = PlayButton.get(); play && play->isActiveAndEnabled()) play->Press();
        return;
    }
    if (Button* buy = selector->BuyShipButton.get(); buy && buy->isActiveAndEnabled()) buy->Press();
}

void ShipDetailsView::Show_(const ShipInfo& ship, bool owned) {
    if (Text* name = NameText.get()) name->text = ship.Name;
    if (Text* stats = StatsText.get())
        stats->text = "DAMAGE " + std::to_string(ship.Damage) + "    HEALTH " + std::to_string(ship.Health) +
                      "    SHIELD " + std::to_string(ship.Shield);
    if (GameObject* label = OwnedLabel.get()) label->SetActive(owned);
    if (Button* play = PlayButton.get()) play->interactable = owned;
}

}  // namespace zo
