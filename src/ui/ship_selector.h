#pragma once
/// The ship selector of the main screen: browses the catalogue one entry at a time (wrapping
/// around at both ends), shows the entry as a live preview ship, shows its price and a buy button
/// while it is not owned, and buys it with coins.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/game_object.h"
#include "progress/ship_info.h"

namespace zo {

class Button;
class Text;
class Player;

/// Whether the progress record holds an owned-ship record with the entry's id (exact,
/// case-sensitive).
bool IsShipOwned(const ShipInfo& ship);

class ShipSelector : public Component {
    ZO_COMPONENT(ShipSelector, Component)
public:
    /// The selector created last.
    inline static Ref<ShipSelector> Instance;

    /// The spot where the preview ship is shown; its own sprite is removed before the first frame.
    Ref<GameObject> ShipPreview;
    /// The catalogue in browsing order; at least one entry.
    std::vector<std::shared_ptr<const ShipInfo>> Ships;
    /// The entry shown now.
    std::shared_ptr<const ShipInfo> Selected;
    /// Its place in Ships; the authored value is the entry shown first.
    std::int32_t SelectedIndex = 0;
    /// Shown while the entry is not owned; interactable when the coins reach its price.
    Ref<Button> BuyShipButton;
    /// The price of the shown ship.
    Ref<Text> ShipValueText;
    /// How loud the preview's shots are, on top of the effects volume: the preview fires for as
    /// long as the player looks, under the menu music.
    float PreviewShotVolume = 0.3f;
    /// World height above which the preview's bullets vanish, so they stay below the title.
    float PreviewBulletCeiling = 1.0e9f;

    void Reflect(FieldVisitor& v) override;
    /// Becomes Instance.
    void Awake() override;
    /// Removes the preview spot's own sprite, then shows the entry at SelectedIndex.
    void Start() override;
    /// Removes the preview's bullets that have risen past PreviewBulletCeiling.
    void Update() override;

    /// Shows the entry before the shown one (the last one before the first).
    void PreviousShip();
    /// Shows the entry after the shown one (the first one after the last).
    void NextShip();
    /// Buys the shown entry when the coins reach its price; the buy button then disappears.
    void BuySelectedShip();

    /// The preview ship now shown, or nullptr.
    Player* PreviewShip() const;

    static void Operations(OperationTable<ShipSelector>& t) {
        t.Add<&ShipSelector::PreviousShip>("PreviousShip");
        t.Add<&ShipSelector::NextShip>("NextShip");
        t.Add<&ShipSelector::BuySelectedShip>("BuySelectedShip");
    }

private:
    /// Brings `index` into range by wrapping around, logs it, and shows that entry: a new preview
    /// ship (its input switched off, its guns at their highest level firing bullets of twice the
    /// size) and the buy button.
    void SelectShip_(std::int32_t index);
    /// Hides the buy button for an owned entry; otherwise shows it with the price, interactable
    /// when the coins reach the price.
    void UpdateBuyShipButton_();
    /// Creates the preview copy of the entry's ship under ShipPreview.
    void ShowPreview_(const ShipInfo& ship);

    Ref<Player> _ship;
    std::vector<GameObject*> _bullets;  // Update's search, empty between frames
};

}  // namespace zo
