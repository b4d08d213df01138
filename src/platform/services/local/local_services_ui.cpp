/*
 * Puts the local platform's prompts, cards, toast and views on screen by handing each presenter
 * call to one of six overlays held as members. The constructor registers all six with the platform
 * layer once and the destructor takes them off again, so a Show call only changes an overlay's own
 * state. The player's answers come back through the callbacks passed on to the overlays. The run
 * hooks go to the leaderboard alone.
 */
#include "platform/services/local/local_services_ui.h"

#include <chrono>

#include "platform/render/sprite_library.h"

namespace zo {

const SpriteShape* OverlayArt::Icon(std::string_view name) const { return sprites ? sprites->Find(name) : nullptr; }

LocalServicesUi::LocalServicesUi(PlatformLayer& layer, std::unique_ptr<SpriteLibrary> sprites)
    : _layer(layer), _sprites(std::move(sprites)) {
    // The toast and the achievements view already hold a reference to _art, so setting the pointer
    // here reaches both. It comes before they join the layer, so that no icon is looked up without
    // it.
    _art.sprites = _sprites.get();
    // Lowest first: a toast shows under a view opened after it, the prompt above everything.
    _layer.Add(_toast);
    _layer.Add(_achievements);
    _layer.Add(_leaderboard);
    _layer.Add(_linkCode);
    _layer.Add(_prompt);
    _layer.Add(_codeEntry);
}

// Members are destroyed only after this body, so each overlay is still whole when it leaves the
// layer, which outlives this object.
LocalServicesUi::~LocalServicesUi() {
    _layer.Remove(_codeEntry);
    _layer.Remove(_prompt);
    _layer.Remove(_linkCode);
    _layer.Remove(_leaderboard);
    _layer.Remove(_achievements);
    _layer.Remove(_toast);
}

void LocalServicesUi::ShowSignInPrompt(const PlayerProfile& profile, bool offerCode,
                                       std::function<void(PromptAnswer)> onAnswer) {
    _prompt.Show(profile, offerCode, std::move(onAnswer));
}

void LocalServicesUi::ShowCodeEntry(std::function<void(std::string code)> onCode, std::function<void()> onBack) {
    _codeEntry.Show(std::move(onCode), std::move(onBack));
}

void LocalServicesUi::FinishCodeEntry(std::string_view failure) { _codeEntry.Finish(failure); }

void LocalServicesUi::ShowLinkCode(const LinkCode& code, std::string_view failure) {
    using namespace std::chrono;
    const std::int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Turns a wall-clock expiry into whole seconds left, cut toward zero: 90,500 ms ahead gives
    // 90. A code past its time gives zero or less.
    _linkCode.Show(code, (code.ExpiresMs - now) / 1000, std::string(failure));
}

void LocalServicesUi::ShowUnlocked(const AchievementDefinition& achievement) { _toast.Show(achievement); }
void LocalServicesUi::ShowAchievements(std::vector<AchievementRow> rows) { _achievements.Show(std::move(rows)); }
void LocalServicesUi::ShowLeaderboard(LeaderboardPage page) { _leaderboard.Show(std::move(page)); }

void LocalServicesUi::SetRunHooks(RunHooks hooks) {
    _runHooks = std::move(hooks);
    // The leaderboard gets copies, so a later change to _runHooks reaches it only through another
    // call here. An empty hook unsets the one before.
    _leaderboard.SetShowOwnRuns(_runHooks.showOwnRuns);
    _leaderboard.SetWatchRun(_runHooks.watchRun);
}

}  // namespace zo
