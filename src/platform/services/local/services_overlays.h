#pragma once
/// The local platform's overlays on the platform layer: the sign-in prompt, the achievement toast
/// and the achievements and leaderboard views. LocalServicesUi makes and shows them.
#include <deque>
#include <functional>
#include <map>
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
inline constexpr std::string_view kHaveCode = "prompt_have_code_button";
/// The link-code entry: "code_key_A" ... for each character, and these.
inline constexpr std::string_view kCodeKeyPrefix = "code_key_";
inline constexpr std::string_view kCodeDelete = "code_delete_button";
inline constexpr std::string_view kCodeJoin = "code_join_button";
inline constexpr std::string_view kCodeBack = "code_back_button";
/// The link code's card.
inline constexpr std::string_view kLinkCodeDone = "link_code_done_button";
inline constexpr std::string_view kClose = "close_button";
inline constexpr std::string_view kAllTime = "all_time_tab";
inline constexpr std::string_view kThisWeek = "this_week_tab";
inline constexpr std::string_view kToday = "today_tab";
/// The leaderboard's way to the player's own runs.
inline constexpr std::string_view kOwnRuns = "own_runs_button";
/// The Watch button of a row of the runs list: "watch_run_0" for the first row.
inline constexpr std::string_view kWatchRunPrefix = "watch_run_";
/// The Watch button of a leaderboard's row: "watch_row_N" for the view's N-th line (from 0).
inline constexpr std::string_view kWatchRowPrefix = "watch_row_";
}  // namespace services_buttons

/// Where the overlays find their art.
struct OverlayArt {
    /// The achievements' icons (may be null: icons are then drawn as plain badges).
    SpriteLibrary* sprites = nullptr;
    /// The sprite of an achievement's icon, or null.
    const SpriteShape* Icon(std::string_view name) const;
};

/// "Sign in as <name>?": the account's initial and name, "Sign in" and "Not now", and "I have a
/// code" where the platform lets a device join an account with a link code.
class SignInPrompt final : public PlatformOverlay {
public:
    void Show(const PlayerProfile& profile, bool offerCode, std::function<void(PromptAnswer)> onAnswer);
    bool Showing() const override { return static_cast<bool>(_onAnswer); }
    void Step(float realSeconds) override { _age += realSeconds; }
    void Layout(const OverlayGeometry& geometry) override;
    void Draw(const OverlayFrame& frame) override;
    void OnButton(std::string_view name) override;
    void OnBack() override { Answer_(PromptAnswer::NotNow); }

private:
    void Answer_(PromptAnswer answer);
    Rect _card{};
    PlayerProfile _profile;
    bool _offerCode = false;
    std::function<void(PromptAnswer)> _onAnswer;
    float _age = 0.0f;
};

/// Typing a code of a fixed length from a fixed alphabet, with the keys (letters, digits,
/// Backspace; lower case counts as upper) or the on-screen keyboard of the alphabet. "Join" submits
/// a whole code; the entry then waits for the answer (Finish) and shows a failure under the code.
class CodeEntry final : public PlatformOverlay {
public:
    /// The characters of a link code (no 0/O, 1/I/L) and its length.
    static constexpr std::string_view kAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    static constexpr std::size_t kLength = 8;

    void Show(std::function<void(std::string code)> onCode, std::function<void()> onBack);
    /// The answer to the submitted code: empty closes the entry.
    void Finish(std::string_view failure);
    bool Showing() const override { return _showing; }
    void Step(float realSeconds) override { _age += realSeconds; }
    void Layout(const OverlayGeometry& geometry) override;
    void Draw(const OverlayFrame& frame) override;
    void OnButton(std::string_view name) override;
    bool OnKey(std::string_view key) override;
    void OnBack() override;

    const std::string& Text() const { return _text; }
    bool Waiting() const { return _waiting; }

private:
    void Type_(char c);
    void Submit_();
    Rect _card{};
    bool _showing = false;
    bool _waiting = false;
    std::string _text;
    std::string _failure;
    std::function<void(std::string)> _onCode;
    std::function<void()> _onBack;
    float _age = 0.0f;
};

/// The card of the two link-code overlays (the code shown, the code typed): `width` × `height`
/// (unscaled) in the middle of the safe area, its top never above the safe area's.
Rect LinkCodeCardRect(const OverlayGeometry& geometry, float width, float height);
/// What the two link-code overlays draw alike: the field dimmed as the card fades in (`age`: seconds
/// shown), the card's panel and its title. Returns the style of the card's body text.
TextStyle DrawLinkCodePanel(const OverlayFrame& frame, Rect card, float age, std::string_view title);

/// A link code for another device, large, with how long it still works and how to use it.
class LinkCodeCard final : public PlatformOverlay {
public:
    /// `secondsLeft`: how long the code still works from now.
    void Show(const LinkCode& code, std::int64_t secondsLeft, std::string failure);
    bool Showing() const override { return _showing; }
    void Step(float realSeconds) override;
    void Layout(const OverlayGeometry& geometry) override;
    void Draw(const OverlayFrame& frame) override;
    void OnButton(std::string_view name) override;
    void OnBack() override { _showing = false; }

    const std::string& Code() const { return _code.Code; }

private:
    Rect _card{};
    bool _showing = false;
    LinkCode _code;
    std::string _failure;
    double _secondsLeft = 0.0;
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
        _runs.clear();
        _reasons.clear();
        _refusal.clear();
        ++_shown;
        Open_();
    }
    void Layout(const OverlayGeometry& geometry) override;
    void Draw(const OverlayFrame& frame) override;
    void OnButton(std::string_view name) override;
    /// Opens the player's own runs from the view ("Your runs"); unset: no such button.
    void SetShowOwnRuns(std::function<void()> show) { _showOwnRuns = std::move(show); }
    /// Plays a fetched run (RunHooks::watchRun); unset: a Watch press says runs cannot be watched.
    void SetWatchRun(std::function<std::string(std::string_view)> watch) { _watchRun = std::move(watch); }
    const LeaderboardPage& Page() const { return _page; }
    /// Why the last Watch pressed could not play ("Cannot watch: ..."), or empty.
    const std::string& Refusal() const { return _refusal; }

private:
    /// One line of the list: a notice, a row, or (neither) the gap before the player's own rows.
    struct Item {
        const LeaderboardEntry* entry;
        const std::string* notice;
    };
    enum class RunState : std::uint8_t { Fetching, Refused };
    std::vector<Item> Items_() const;
    void Watch_(std::string_view item);
    void DrawNotice_(const OverlayFrame& frame, const std::string& notice, Rect area) const;
    float RowHeight_() const override { return 64.0f; }
    float HeaderExtra_() const override { return 64.0f; }
    LeaderboardPage _page;
    int _span = 0;  // 0 all time, 1 this week, 2 today
    std::function<void()> _showOwnRuns;
    std::function<std::string(std::string_view)> _watchRun;
    std::map<std::string, RunState, std::less<>> _runs;  // by run id: asked for, or refused
    std::map<std::string, std::string, std::less<>> _reasons;
    std::string _refusal;
    std::uint64_t _shown = 0;  // times shown: an answer for an earlier page is dropped
};

/// One of the player's own runs as the runs list shows it.
struct OwnRunRow {
    std::string Title;
    /// A line under the title: when, the ship, how far, how long.
    std::string Detail;
    std::int64_t Score = 0;
    /// Why it cannot be watched, in a player's words (shown in place of its Watch button); empty:
    /// it can.
    std::string Blocked;
};

/// "Your runs": the player's last games kept on this device, newest first, each with its score and
/// a Watch button (or why it cannot be watched). Works signed in or not.
class OwnRunsView final : public ServicesView {
public:
    /// `onWatch` gets the row whose Watch was pressed and returns why that run cannot be watched
    /// (shown on its row), or empty: the run starts and the view stays open behind it.
    void Show(std::vector<OwnRunRow> rows, std::function<std::string(std::size_t row)> onWatch) {
        _rows = std::move(rows);
        _onWatch = std::move(onWatch);
        Open_();
    }
    void Layout(const OverlayGeometry& geometry) override;
    void Draw(const OverlayFrame& frame) override;
    void OnButton(std::string_view name) override;
    const std::vector<OwnRunRow>& Rows() const { return _rows; }

private:
    float RowHeight_() const override { return 80.0f; }
    std::vector<OwnRunRow> _rows;
    std::function<std::string(std::size_t)> _onWatch;
};

/// A date as the views show it ("24 Dec 2026", local time).
std::string ViewDate(std::int64_t ms);
/// A score with its digits grouped ("1,234,567").
std::string GroupedDigits(std::int64_t score);

}  // namespace zo
