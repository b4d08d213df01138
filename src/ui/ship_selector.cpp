/*
 * Steps through the ship catalogue, shows the chosen ship as a copy at the preview spot and keeps
 * the buy button matched to it. Every change of selection goes through SelectShip_, which wraps
 * the index, removes the old preview, builds the new one and then updates the button. Start makes
 * the first selection from SelectedIndex, which the scene data can set. Ownership and coins are
 * read from the game progress at each use and not kept here.
 */
#include "ui/ship_selector.h"

#include <algorithm>
#include <limits>

#include "combat/gun.h"
#include "combat/player.h"
#include "input/input_controller.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/sprite_renderer.h"
#include "platform/widgets/button.h"
#include "platform/widgets/text.h"
#include "services/game_manager.h"
#include "ui/number_format.h"

namespace zo {

namespace {
/// How much larger the preview's bullets are than the ship's own.
constexpr float kPreviewBulletScale = 2.0f;
/// The tag of the preview's bullets (a player ship's).
constexpr std::string_view kPreviewBulletTag = "PlayerBullet";
}  // namespace

// Ownership is a matching Id among the ships in the player's progress; empty references in that
// list are skipped.
bool IsShipOwned(const ShipInfo& ship) {
    const auto& owned = GameManager::Instance().GameProgress().Ships();
    return std::any_of(owned.begin(), owned.end(), [&](const ShipStatsRef& s) { return s && s->Id() == ship.Id; });
}

void ShipSelector::Reflect(FieldVisitor& v) {
    v.Field("ShipPreview", ShipPreview);
    AssetListOf(v, "Ships", Ships);
    v.Field("SelectedIndex", SelectedIndex);
    v.Field("BuyShipButton", BuyShipButton);
    v.Field("ShipValueText", ShipValueText);
    v.Field("PreviewShotVolume", PreviewShotVolume);
    v.Field("PreviewBulletCeiling", PreviewBulletCeiling);
}

void ShipSelector::Awake() { Instance = this; }

void ShipSelector::Start() {
    // Only the preview ship is drawn at the spot; the spot's own sprite marks it in the scene data.
    if (GameObject* spot = ShipPreview.get())
        if (SpriteRenderer* sprite = spot->GetComponent<SpriteRenderer>()) sprite->SetEnabled(false);
    SelectShip_(SelectedIndex);
}

Player* ShipSelector::PreviewShip() const { return _ship.get(); }

void ShipSelector::Update() {
    // The search covers the whole world by tag, not just the preview's children. _bullets is a
    // member so that its storage can be reused each frame, and it is cleared below so that no
    // pointer to a destroyed bullet is kept.
    world().FindGameObjectsWithTag(kPreviewBulletTag, _bullets);
    for (GameObject* bullet : _bullets)
        if (bullet->position().y > PreviewBulletCeiling) world().Destroy(*bullet);
    _bullets.clear();
}

void ShipSelector::PreviousShip() {
    // Below the lowest index any step lands on the last place anyway; this only avoids overflow.
    SelectShip_(SelectedIndex > std::numeric_limits<std::int32_t>::min() ? SelectedIndex - 1 : -1);
}

void ShipSelector::NextShip() {
    // Adding one to the largest index would overflow. Left as it is, it still lies past the end of
    // an ordinary catalogue and wraps to the first ship.
    SelectShip_(SelectedIndex < std::numeric_limits<std::int32_t>::max() ? SelectedIndex + 1 : SelectedIndex);
}

void ShipSelector::SelectShip_(std::int32_t index) {
    if (Ships.empty()) {
        Log::Warning("ShipSelector: the catalogue is empty; there is no ship to show");
        return;
    }
    // Subtracting one is valid because the empty catalogue has returned already. The cap keeps the
    // cast to 32 bits in range.
    const auto last =
        static_cast<std::int32_t>(std::min<std::size_t>(Ships.size() - 1, std::numeric_limits<std::int32_t>::max()));
    // With three ships, index 3 goes to 0 and -1 goes to 2. An index further out also lands on an
    // end: 7 gives 0.
    if (index > last) index = 0;
    if (index < 0) index = last;
    Log::Info("_SelectShip {0}", index);
    SelectedIndex = index;
    Selected = Ships[static_cast<std::size_t>(index)];
    if (Player* previous = _ship.get()) world().Destroy(previous->gameObject());
    // Cleared at once, because a ship without a template builds no new preview and PreviewShip
    // must then return null.
    _ship = nullptr;
    if (Selected) ShowPreview_(*Selected);
    UpdateBuyShipButton_();
}

void ShipSelector::ShowPreview_(const ShipInfo& ship) {
    GameObject* spot = ShipPreview.get();
    const GameObject* shipTemplate = ship.Template.get();
    if (!spot || !shipTemplate) return;
    GameObject& copy = world().Instantiate(*shipTemplate, spot);
    _ship = copy.GetComponent<Player>();
    // The player cannot steer the preview.
    if (InputController* input = copy.GetComponent<InputController>()) input->SetEnabled(false);
    std::vector<Gun*> guns;
    copy.GetComponentsInChildren(guns, true);
    for (Gun* gun : guns) {
        // These changes are made on the new copy's guns, so the bullet scale is multiplied once
        // per preview and does not grow with each selection.
        gun->Level = gun->MaxLevel;
        gun->BulletScale = gun->BulletScale * kPreviewBulletScale;
        gun->ShotVolume = PreviewShotVolume;
    }
}

void ShipSelector::UpdateBuyShipButton_() {
    Button* button = BuyShipButton.get();
    if (!button || !Selected) return;
    if (IsShipOwned(*Selected)) {
        button->gameObject().SetActive(false);
        return;
    }
    // An owned ship selected earlier may have hidden the button, so it is switched on again here.
    button->gameObject().SetActive(true);
    if (Text* price = ShipValueText.get()) price->text = FormatN0(Selected->Value);
    const std::int64_t coins = GameManager::Instance().GameProgress().Coins();
    // Coins equal to the price are enough.
    button->interactable = coins >= static_cast<std::int64_t>(Selected->Value);
}

void ShipSelector::BuySelectedShip() {
    if (!Selected) return;
    // The coins are compared again because the button's state dates from the last selection or
    // purchase and the count may have changed since.
    if (GameManager::Instance().GameProgress().Coins() < static_cast<std::int64_t>(Selected->Value)) return;
    GameManager::Instance().BuyShip(*Selected);
    // Buying can change both ownership and coins, so the button is worked out again; it disappears
    // once the ship is owned.
    UpdateBuyShipButton_();
}

}  // namespace zo
