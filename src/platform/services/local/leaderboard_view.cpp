// The leaderboard view: three time spans as tabs, each a list of ranks, names and best scores
// with the player's own row marked, a Watch button on each row with a verified run, and notices of
// the player's own runs that do not rank.
#include <charconv>
#include <cmath>

#include "platform/render/draw2d.h"
#include "platform/render/text_renderer.h"
#include "platform/services/local/services_overlays.h"

namespace zo {

namespace {

// Both arrays are indexed by _span, and Items_ picks its lists in the same order: 0 all time, 1
// this week, 2 today. Reordering one means reordering all three.
constexpr std::string_view kSpanNames[] = {"All time", "This week", "Today"};
constexpr std::string_view kSpanButtons[] = {services_buttons::kAllTime, services_buttons::kThisWeek,
                                             services_buttons::kToday};

// The first three ranks get light medals, on which Draw writes the rank in a dark colour; the
// others get a dark disc with white text.
Rgba8 MedalColor(std::int32_t rank) {
    switch (rank) {
        case 1:
            return {255, 212, 94, 255};
        case 2:
            return {217, 226, 234, 255};
        case 3:
            return {208, 138, 78, 255};
        default:
            return {60, 74, 120, 255};
    }
}

// A button that says why it cannot watch is wider than one that says "Watch".
constexpr float kWatchWidth = 92.0f, kRefusedWidth = 132.0f, kWatchHeight = 38.0f;

// The number is the row's index in Items_(), not its rank, so notices and the gap count too.
// Layout names the button with it, Draw finds the button by it, and Watch_ turns it back into an
// entry.
std::string WatchRowName(std::size_t item) {
    return std::string(services_buttons::kWatchRowPrefix) + std::to_string(item);
}

// What a Watch button that cannot watch says in place of "Watch" (the whole reason shows under the
// list).
std::string_view ShortReason(std::string_view why) {
    // The match is on phrases inside the reason's wording, and the first hit wins. A reason that
    // is reworded without its phrase falls through to "Unavailable".
    if (why.find("another version") != std::string_view::npos) return "Other version";
    if (why.find("damaged") != std::string_view::npos) return "Damaged";
    if (why.find("no longer") != std::string_view::npos) return "Gone";
    return "Unavailable";
}

}  // namespace

// Builds the rows of the current tab afresh on each call. An item has an entry, a notice, or
// neither, which marks the gap. The pointers lead into _page, so they last only as long as its
// lists stay unchanged. One notice, ten top rows without the player and three rows around them
// give 15 items, with the gap at index 11.
std::vector<LeaderboardView::Item> LeaderboardView::Items_() const {
    const std::vector<LeaderboardEntry>& top = _span == 0 ? _page.AllTime : _span == 1 ? _page.ThisWeek : _page.Today;
    const std::vector<LeaderboardEntry>& around = _span == 0   ? _page.AllTimeAround
                                                  : _span == 1 ? _page.ThisWeekAround
                                                               : _page.TodayAround;
    // The notices, the top rows, then (after a gap) the player's own with its neighbours when it is
    // not among them.
    std::vector<Item> items;
    for (const std::string& notice : _page.Notices) items.push_back({nullptr, &notice});
    bool mine = false;
    for (const LeaderboardEntry& e : top) {
        items.push_back({&e, nullptr});
        mine = mine || e.PlayerId == _page.PlayerId;
    }
    // With the player among the top rows, the neighbours would only repeat rows; with no
    // neighbours, the gap would lead to nothing.
    if (!mine && !around.empty()) {
        items.push_back({nullptr, nullptr});
        for (const LeaderboardEntry& e : around) items.push_back({&e, nullptr});
    }
    return items;
}

void LeaderboardView::OnButton(std::string_view name) {
    // Only a change of tab goes back to the top of the list; pressing the current tab keeps the
    // scroll position.
    for (int i = 0; i < 3; ++i)
        if (name == kSpanButtons[i] && _span != i) {
            _span = i;
            _scroll = 0.0f;
        }
    if (name == services_buttons::kOwnRuns && _showOwnRuns) _showOwnRuns();
    if (name.starts_with(services_buttons::kWatchRowPrefix))
        Watch_(name.substr(services_buttons::kWatchRowPrefix.size()));
    // The base class gets every name, including those handled above.
    ServicesView::OnButton(name);
}

// Goes from a button's number to its entry, fetches the run and hands it to _watchRun. _runs holds
// the state in between: no entry means the run can be watched, Fetching that an answer is due,
// Refused that it could not be played.
void LeaderboardView::Watch_(std::string_view digits) {
    std::size_t index = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    const std::vector<Item> items = Items_();
    // The whole text must be a number within the list: "12x" stops the parse before the end, and
    // an empty text is a parse error.
    if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size() || index >= items.size()) return;
    const LeaderboardEntry* entry = items[index].entry;
    // A run already in _runs is not asked for again, whether it is still being fetched or was
    // refused.
    if (!entry || entry->RunId.empty() || !_page.FetchRun || _runs.contains(entry->RunId)) return;
    // Copied, because the entry belongs to _page, which may have been replaced by the time the
    // answer comes.
    const std::string runId = entry->RunId;
    // Marked before the request: if the answer came at once, a later write would overwrite its
    // result with Fetching.
    _runs[runId] = RunState::Fetching;
    // The answer may come now or in a later frame; the view may have been shown again since.
    const std::uint64_t shown = _shown;
    _page.FetchRun(runId, [this, runId, shown](std::optional<std::vector<std::uint8_t>> run, std::string why) {
        // An answer meant for an earlier showing is dropped, so that it does not change the states
        // of the present one.
        if (shown != _shown) return;
        // With a run in hand, the player's verdict replaces why; without one, the reason that came
        // with the answer stands. Either way an empty why means the run is playing.
        if (run) {
            const std::string_view bytes(reinterpret_cast<const char*>(run->data()), run->size());
            why = _watchRun ? _watchRun(bytes) : std::string("runs cannot be watched here");
        }
        if (why.empty()) {
            _runs.erase(runId);  // it plays now; it can be watched again afterwards
            return;
        }
        // The entry stays in _runs, which keeps the button disabled and makes Layout widen it.
        // _refusal holds only the latest reason for the line under the list, while _reasons keeps
        // one per run for the button labels.
        _runs[runId] = RunState::Refused;
        _refusal = "Cannot watch: " + why;
        _reasons[runId] = std::move(why);
    });
}

void LeaderboardView::Layout(const OverlayGeometry& g) {
    // The base layout comes first, since the buttons below are placed from _list and _panel and
    // appended to _buttons.
    ServicesView::Layout(g);
    const float s = g.scale;
    // Three tabs share the width less two gaps of 8: a list 616 wide at scale 1 gives tabs of 200.
    const float tabWidth = (_list.width - 16 * s) / 3.0f, tabHeight = 46 * s;
    for (int i = 0; i < 3; ++i)
        _buttons.push_back(
            {std::string(kSpanButtons[i]),
             {_list.x + static_cast<float>(i) * (tabWidth + 8 * s), _list.y - tabHeight - 14 * s, tabWidth, tabHeight},
             true});
    // "Your runs" in the header, left of the close button.
    if (_showOwnRuns)
        _buttons.push_back({std::string(services_buttons::kOwnRuns),
                            {_panel.x + _panel.width - 214 * s, _panel.y + 24 * s, 132 * s, 44 * s},
                            true});
    // A Watch button on each row that shows in the list and has a run (one that cannot be watched
    // keeps its place, disabled, saying why).
    if (!_page.FetchRun) return;
    const std::vector<Item> items = Items_();
    const float rowHeight = RowHeight_() * s;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].entry || items[i].entry->RunId.empty()) continue;
        // The same formula places the row in Draw, so the two must change together or the buttons
        // drift off their rows. _scroll is kept unscaled, hence the factor.
        const float y = _list.y + static_cast<float>(i) * rowHeight - _scroll * s;
        const auto state = _runs.find(items[i].entry->RunId);
        const float width =
            (state != _runs.end() && state->second == RunState::Refused ? kRefusedWidth : kWatchWidth) * s;
        const Rect button{_list.x + _list.width - width - 22 * s, y + (rowHeight - kWatchHeight * s) * 0.5f, width,
                          kWatchHeight * s};
        // A button that would stick out of the list is left out entirely, so it cannot be pressed
        // over the tabs. Its row is still drawn as far as it shows.
        if (button.y < _list.y || button.y + button.height > _list.y + _list.height) continue;
        // Enabled only while the run has no state in _runs.
        _buttons.push_back({WatchRowName(i), button, state == _runs.end()});
    }
}

void LeaderboardView::Draw(const OverlayFrame& frame) {
    const float s = frame.scale;
    const std::vector<Item> items = Items_();
    // The player's row may come from the top rows or from the neighbours, and the rank in the
    // subtitle follows the chosen tab.
    const LeaderboardEntry* mine = nullptr;
    for (const Item& item : items)
        if (item.entry && item.entry->PlayerId == _page.PlayerId) {
            mine = item.entry;
            break;
        }
    const std::string subtitle =
        mine ? _page.LeaderboardName + "  \u00b7  Your rank: " + std::to_string(mine->Rank) : _page.LeaderboardName;
    Rect list = DrawFrame_(frame, "Leaderboard", subtitle);
    // The tabs sit between the title and the list, outside the list's clip.
    frame.draw.SetClip(frame.field);
    for (const OverlayButton& b : _buttons)
        if (b.name == services_buttons::kOwnRuns)
            DrawOverlayButton(frame, b, "Your runs", OverlayButtonStyle::Secondary);
    for (int i = 0; i < 3; ++i)
        for (const OverlayButton& b : _buttons)
            if (b.name == kSpanButtons[i])
                DrawOverlayButton(frame, b, kSpanNames[i],
                                  i == _span ? OverlayButtonStyle::Primary : OverlayButtonStyle::Secondary);
    // Why the last Watch pressed could not play, under the list.
    if (!_refusal.empty() && frame.text) {
        TextStyle why;
        why.size = std::round(15 * s);
        why.align = TextAlign::Center;
        why.verticalAlign = TextVerticalAlign::Middle;
        why.color = Color{1.0f, 0.72f, 0.45f, 1.0f};
        const Vec2 at{list.x + list.width * 0.5f, list.y + list.height - 12 * s};
        DrawOverlayText(frame, FitText(*frame.text, _refusal, why, list.width - 16 * s), at, why);
        // Gives the bottom strip to the refusal line. This must happen before the clip below is
        // set, or rows would be drawn over the text.
        list.height -= 28 * s;
    }
    frame.draw.SetClip(frame.ToTarget(list));

    const float rowHeight = RowHeight_() * s;
    // As many items as notices means there are no scores and no gap either. The text goes below
    // the notices: with two of them it starts 2 * 64 + 40 = 168 under the list's top at scale 1.
    if (items.size() == _page.Notices.size() && frame.text) {
        TextStyle none;
        none.size = std::round(18 * s);
        none.align = TextAlign::Center;
        none.color = Color{0.6f, 0.68f, 0.85f, 1.0f};
        DrawOverlayText(frame, "No scores in this time span yet.",
                        {list.x + list.width * 0.5f, list.y + (static_cast<float>(items.size()) * 64 + 40) * s}, none);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const float y = list.y + static_cast<float>(i) * rowHeight - _scroll * s;
        // Only rows wholly outside are skipped; the clip trims those partly in view.
        if (y + rowHeight < list.y || y > list.y + list.height) continue;
        if (items[i].notice) {
            DrawNotice_(frame, *items[i].notice,
                        Rect{list.x + 3 * s, y + 3 * s, list.width - 13 * s, rowHeight - 6 * s});
            continue;
        }
        if (!items[i].entry) {
            // The gap between the top rows and the player's own: three dots.
            const Vec2 c = frame.ToTarget(Vec2{list.x + list.width * 0.5f, y + rowHeight * 0.5f});
            for (int d = -1; d <= 1; ++d)
                frame.draw.FillCircle({c.x + static_cast<float>(d) * 16 * s, c.y}, 4 * s, Rgba8{140, 170, 230, 200});
            continue;
        }
        const LeaderboardEntry& e = *items[i].entry;
        const bool own = e.PlayerId == _page.PlayerId;
        const Rect band = frame.ToTarget(Rect{list.x + 3 * s, y + 3 * s, list.width - 13 * s, rowHeight - 6 * s});
        // A slightly larger shape under the band leaves a two-unit border around the player's own
        // row.
        if (own)
            frame.draw.FillRoundedRect({band.x - 2 * s, band.y - 2 * s, band.width + 4 * s, band.height + 4 * s},
                                       16 * s, Rgba8{157, 255, 192, 200});
        frame.draw.FillRoundedRect(band, 14 * s, own ? Rgba8{26, 84, 64, 245} : Rgba8{24, 36, 74, 230});
        const Vec2 medal{band.x + 30 * s, band.y + band.height * 0.5f};
        frame.draw.FillCircle(medal, 20 * s, MedalColor(e.Rank));
        // The right limit for the score. A Watch button moves it left; a row without one uses the
        // full width.
        float right = band.x + band.width - 16 * s;
        const std::string watch = WatchRowName(i);
        for (const OverlayButton& b : _buttons)
            if (b.name == watch) {
                const auto state = _runs.find(e.RunId);
                const auto reason = _reasons.find(e.RunId);
                const std::string_view label = state == _runs.end()                  ? std::string_view("Watch")
                                               : state->second == RunState::Fetching ? std::string_view("\u2026")
                                               : reason != _reasons.end()            ? ShortReason(reason->second)
                                                                                     : std::string_view("Unavailable");
                DrawOverlayButton(frame, b, label,
                                  b.enabled ? OverlayButtonStyle::Primary : OverlayButtonStyle::Secondary);
                right = frame.ToTarget(b.rect).x - 12 * s;
            }
        // Without a text renderer the row still gets its band, medal and button.
        if (!frame.text) continue;
        TextStyle rank;
        rank.size = std::round(18 * s);
        rank.weight = FontWeight::Bold;
        rank.align = TextAlign::Center;
        rank.verticalAlign = TextVerticalAlign::Middle;
        rank.color = e.Rank <= 3 ? Color{0.08f, 0.1f, 0.2f, 1.0f} : Color::White();
        frame.text->Draw(std::to_string(e.Rank), medal, rank);
        TextStyle name;
        name.size = std::round(20 * s);
        name.weight = own ? FontWeight::Bold : FontWeight::Regular;
        name.verticalAlign = TextVerticalAlign::Middle;
        // Copies the name's size and vertical alignment, so that both sit on the same line.
        TextStyle score = name;
        score.weight = FontWeight::Bold;
        score.align = TextAlign::Right;
        score.color = Color{1.0f, 0.9f, 0.6f, 1.0f};
        const std::string scoreText = GroupedDigits(e.Score);
        const Vec2 scoreSize = frame.text->Measure(scoreText, score);
        frame.text->Draw(scoreText, {right, band.y + band.height * 0.5f}, score);
        // A name too long for the row ends in an ellipsis before the score (and before "(you)").
        const float room = right - scoreSize.x - 12 * s - (band.x + 62 * s);
        const std::string you = own ? "  (you)" : "";
        const std::string shown = e.DisplayName.empty() ? "Player" : e.DisplayName;
        // The width of "(you)" is taken off before fitting and the text added afterwards, so a
        // long name is shortened rather than losing the marker.
        const std::string label =
            FitText(*frame.text, shown, name, room - (you.empty() ? 0.0f : frame.text->Measure(you, name).x)) + you;
        // The name's own clip replaces the list's, so its top is held to the list's top; otherwise
        // the name in a half-scrolled row would show over the tabs.
        frame.draw.SetClip(
            Rect{band.x, std::max(band.y, frame.ToTarget(list).y), right - scoreSize.x - 12 * s - band.x, band.height});
        frame.text->Draw(label, {band.x + 62 * s, band.y + band.height * 0.5f}, name);
        frame.draw.SetClip(frame.ToTarget(list));
    }
    // The content height is passed unscaled, in the same units as _scroll.
    FinishList_(frame, list, RowHeight_() * static_cast<float>(items.size()));
}

void LeaderboardView::DrawNotice_(const OverlayFrame& frame, const std::string& notice, Rect area) const {
    const float s = frame.scale;
    const Rect band = frame.ToTarget(area);
    frame.draw.FillRoundedRect(band, 12 * s, Rgba8{92, 52, 18, 235});
    frame.draw.FillRoundedRect({band.x, band.y, 6 * s, band.height}, 3 * s, Rgba8{255, 176, 84, 255});
    if (!frame.text) return;
    TextStyle style;
    style.size = std::round(15 * s);
    style.color = Color{1.0f, 0.9f, 0.78f, 1.0f};
    style.verticalAlign = TextVerticalAlign::Middle;
    // Two lines at most: the notice is broken at the last space that fits the first.
    const float room = band.width - 30 * s;
    std::string first = notice, second;
    if (frame.text->Measure(notice, style).x > room) {
        std::size_t cut = notice.size();
        // Walks back one space at a time until the text before it fits. Searching from cut - 1
        // steps past the space just tried, and the test for cut > 0 ends the loop before that
        // subtraction could wrap around.
        while ((cut = notice.rfind(' ', cut - 1)) != std::string::npos && cut > 0)
            if (frame.text->Measure(notice.substr(0, cut), style).x <= room) break;
        // With no usable space the notice stays on one line, shortened to fit. Otherwise the space
        // at the cut is dropped and only the second line may be shortened.
        if (cut != std::string::npos && cut > 0) {
            first = notice.substr(0, cut);
            second = FitText(*frame.text, notice.substr(cut + 1), style, room);
        } else {
            first = FitText(*frame.text, notice, style, room);
        }
    }
    const float x = band.x + 18 * s, mid = band.y + band.height * 0.5f;
    if (second.empty()) {
        frame.text->Draw(first, {x, mid}, style);
        return;
    }
    // Two lines sit 10 units above and below the middle, where a single line would be.
    frame.text->Draw(first, {x, mid - 10 * s}, style);
    frame.text->Draw(second, {x, mid + 10 * s}, style);
}

}  // namespace zo
