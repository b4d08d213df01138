#pragma once
/// The local platform's overlays on the platform layer: the sign-in prompt, the achievement toast
/// and the achievements and leaderboard views. LocalServicesUi makes and shows them.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/services/local/local_services_presenter.h"
#include "platform/widgets/platform_layer.h"

namespace zo {

class SpriteLibrary;
class SpriteShape;

/// Names of the overlays' buttons, for scenario clicks.
namespace services_buttons {
inline constexpr std::string_view kSignIn = "prompt_sign_in_button";
inline constexpr std::string_view kNotNow = "prompt_not_now_button";
inline constexpr std::string_view kClose = "close_button";
inline constexpr std::string_view kAllTime = "all_time_tab";
inline constexpr std::string_view kThisWeek = "this_week_tab";
inline constexpr std::string_view kToday = "today_tab";
}  // namespace services_buttons

/// Where the overlays find their art.
struct OverlayArt {
    /// The achievements' icons (may be null: icons are then drawn as plain badges).
    SpriteLibrary* sprites = nullptr;
    /// The sprite of an achievement's icon, or null.
    const SpriteShape* Icon(std::string_view name) const;
};

/// "Sign in as <name>?": the account's initial and name, "Sign in" and "Not now".
class SignInPrompt final : public PlatformOverlay {
public:
    void Show(const PlayerProfile& profile, std::function<void(bool signIn)> onAnswer);
    bool Showing() const override { return static_cast<bool>(_onAnswer); }
    void Step(float realSeconds) override { _age += realSeconds; }
    void Layout(const OverlayGeometry& geometry) override;
    void Draw(const OverlayFrame& frame) override;
    void OnButton(std::string_view name) override;
    void OnBack() override { Answer_(false); }

private:
    void Answer_(bool signIn);
    Rect _card{};
    PlayerProfile _profile;
    std::function<void(bool)> _onAnswer;
    float _age = 0.0f;
};

/// "Achievement unlocked" with the icon and name, at the top of the screen for a few seconds; one
/// after another when several come at once. Takes no input.
class AchievementToast final : public PlatformOverlay {
public:
    static constexpr float kSeconds = 3.5f;
    explicit AchievementToast(const OverlayArt& art) : _art(art) {}
    void Show(const AchievementDefinition& achievement) { _waiting.push_back(achievement); }
    bool Showing() const override { return !_waiting.empty(); }
    bool Modal() const override { return false; }
    void Step(float realSeconds) override;
    void Draw(const OverlayFrame& frame) override;
    /// The achievement shown now, if any.
    const AchievementDefinition* Current() const { return _waiting.empty() ? nullptr : &_waiting.front(); }

private:
    const OverlayArt& _art;
    std::deque<AchievementDefinition> _waiting;
    float _age = 0.0f;
};

/// A full-screen view with a title, a close button and a list that scrolls.
class ServicesView : public PlatformOverlay {
public:
    bool Showing() const override { return _showing; }
    void Step(float realSeconds) override { _age += realSeconds; }
    void OnBack() override { _showing = false; }
    void OnButton(std::string_view name) override;
    void OnScroll(float rows) override { _scroll += rows * RowHeight_(); }
    void OnDrag(Vec2 delta) override { _scroll -= delta.y / _scale; }
    /// The panel, the list under its header (`HeaderExtra_` reference pixels taller than the
    /// title's) and the close button.
    void Layout(const OverlayGeometry& geometry) override;

protected:
    void Open_() {
        _showing = true;
        _scroll = 0.0f;
        _age = 0.0f;
    }
    /// Draws the backdrop, the panel, the title and the close button, and sets the clip to the
    /// list; returns the list's area (play-field pixels).
    Rect DrawFrame_(const OverlayFrame& frame, std::string_view title, std::string_view subtitle);
    /// Clamps the scroll to `contentHeight` (reference pixels) in `list` and draws the scroll bar.
    void FinishList_(const OverlayFrame& frame, Rect list, float contentHeight);
    virtual float RowHeight_() const = 0;
    virtual float HeaderExtra_() const { return 0.0f; }

    Rect _panel{};
    Rect _list{};
    bool _showing = false;
    float _scroll = 0.0f;  // reference pixels from the top of the list
    float _scale = 1.0f;
    float _age = 0.0f;
};

/// Every achievement of the game: icon, name, description, and the unlock date or the progress;
/// locked ones dimmed.
class AchievementsView final : public ServicesView {
public:
    explicit AchievementsView(const OverlayArt& art) : _art(art) {}
    void Show(std::vector<AchievementRow> rows) {
        _rows = std::move(rows);
        Open_();
    }
    void Draw(const OverlayFrame& frame) override;

private:
    float RowHeight_() const override { return 84.0f; }
    const OverlayArt& _art;
    std::vector<AchievementRow> _rows;
};

/// The leaderboard: rank, name and score, the player's own row marked, over three time spans.
class LeaderboardView final : public ServicesView {
public:
    void Show(LeaderboardPage page) {
        _page = std::move(page);
        _span = 0;
        Open_();
    }
    void Layout(const OverlayGeometry& geometry) override;
    void Draw(const OverlayFrame& frame) override;
    void OnButton(std::string_view name) override;

private:
    float RowHeight_() const override { return 64.0f; }
    float HeaderExtra_() const override { return 64.0f; }
    LeaderboardPage _page;
    int _span = 0;  // 0 all time, 1 this week, 2 today
};

/// A date as the views show it ("24 Dec 2026", local time).
std::string ViewDate(std::int64_t ms);
/// A score with its digits grouped ("1,234,567").
std::string GroupedDigits(std::int64_t score);

}  // namespace zo
