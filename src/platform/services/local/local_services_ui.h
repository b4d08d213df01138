/*
 * Declares the presenter that owns the overlays and the icon library, and lends the overlays to a
 * platform layer it does not own. Calls come in through the presenter interface and end in the
 * overlay concerned, while the const accessors let a caller read an overlay's state without
 * changing it. Two overlays refer to the shared art record inside this object, so it has to stay
 * where it was built.
 */
#pragma once
/// The local platform's face: shows its sign-in prompt, achievement toasts and views as overlays
/// of the platform layer.
#include <memory>

#include "platform/render/sprite_library.h"
#include "platform/services/local/local_services_presenter.h"
#include "platform/services/local/services_overlays.h"

namespace zo {

class LocalServicesUi final : public LocalServicesPresenter {
public:
    /// Adds its overlays to `layer`, which must outlive it; `sprites` (may be null) has the icons.
    LocalServicesUi(PlatformLayer& layer, std::unique_ptr<SpriteLibrary> sprites);
    ~LocalServicesUi() override;
    // A copy's toast and achievements view would still refer to the _art of the object copied
    // from, and its overlays would not have been added to the layer.
    LocalServicesUi(const LocalServicesUi&) = delete;
    LocalServicesUi& operator=(const LocalServicesUi&) = delete;

    void ShowSignInPrompt(const PlayerProfile& profile, bool offerCode,
                          std::function<void(PromptAnswer)> onAnswer) override;
    void ShowCodeEntry(std::function<void(std::string code)> onCode, std::function<void()> onBack) override;
    void FinishCodeEntry(std::string_view failure) override;
    void ShowLinkCode(const LinkCode& code, std::string_view failure) override;
    void ShowUnlocked(const AchievementDefinition& achievement) override;
    void ShowAchievements(std::vector<AchievementRow> rows) override;
    void ShowLeaderboard(LeaderboardPage page) override;
    void SetRunHooks(RunHooks hooks) override;

    const SignInPrompt& prompt() const { return _prompt; }
    const AchievementToast& toast() const { return _toast; }
    const AchievementsView& achievements() const { return _achievements; }
    const LeaderboardView& leaderboard() const { return _leaderboard; }
    const CodeEntry& codeEntry() const { return _codeEntry; }
    const LinkCodeCard& linkCode() const { return _linkCode; }

private:
    PlatformLayer& _layer;
    // Owns what _art.sprites points to. Declared above the overlays, so it is destroyed after
    // them.
    std::unique_ptr<SpriteLibrary> _sprites;
    // Bound by reference in the two initialisers below, so keep it declared before them: it then
    // outlives both.
    OverlayArt _art;
    AchievementToast _toast{_art};
    AchievementsView _achievements{_art};
    LeaderboardView _leaderboard;
    LinkCodeCard _linkCode;
    SignInPrompt _prompt;
    CodeEntry _codeEntry;
    RunHooks _runHooks;
};

}  // namespace zo
