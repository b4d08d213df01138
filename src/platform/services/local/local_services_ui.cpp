/*
 * Passes each presenter call on to the overlay that draws it. The overlays are members of this
 * object, and the layer is told of them for exactly as long as it lives.
 */
#include "platform/services/local/local_services_ui.h"

#include "platform/render/sprite_library.h"

namespace zo {

// Gives null both without a sprite library and for an unknown name.
const SpriteShape* OverlayArt::Icon(std::string_view name) const { return sprites ? sprites->Find(name) : nullptr; }

LocalServicesUi::LocalServicesUi(PlatformLayer& layer, std::unique_ptr<SpriteLibrary> sprites)
    : _layer(layer), _sprites(std::move(sprites)) {
    _art.sprites = _sprites.get();
    // Lowest first: a toast shows under a view opened after it, the prompt above everything.
    _layer.Add(_toast);
    _layer.Add(_achievements);
    _layer.Add(_leaderboard);
    _layer.Add(_prompt);
}

// The overlays must leave the layer before they are destroyed as members, or it would be left with
// dangling references.
LocalServicesUi::~LocalServicesUi() {
    _layer.Remove(_prompt);
    _layer.Remove(_leaderboard);
    _layer.Remove(_achievements);
    _layer.Remove(_toast);
}

void LocalServicesUi::ShowSignInPrompt(const PlayerProfile& profile, std::function<void(bool signIn)> onAnswer) {
    _prompt.Show(profile, std::move(onAnswer));
}

void LocalServicesUi::ShowUnlocked(const AchievementDefinition& achievement) { _toast.Show(achievement); }
void LocalServicesUi::ShowAchievements(std::vector<AchievementRow> rows) { _achievements.Show(std::move(rows)); }
void LocalServicesUi::ShowLeaderboard(LeaderboardPage page) { _leaderboard.Show(std::move(page)); }

}  // namespace zo
