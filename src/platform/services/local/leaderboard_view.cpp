// The leaderboard view: three time spans as tabs, each a list of ranks, names and best scores
// with the player's own row marked.
#include <cmath>

#include "platform/render/draw2d.h"
#include "platform/render/text_renderer.h"
#include "platform/services/local/services_overlays.h"

namespace zo {

namespace {

constexpr std::string_view kSpanNames[] = {"All time", "This week", "Today"};
constexpr std::string_view kSpanButtons[] = {services_buttons::kAllTime, services_buttons::kThisWeek,
                                             services_buttons::kToday};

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

}  // namespace

void LeaderboardView::OnButton(std::string_view name) {
    for (int i = 0; i < 3; ++i)
        if (name == kSpanButtons[i] && _span != i) {
            _span = i;
            _scroll = 0.0f;
        }
    if (name == services_buttons::kOwnRuns && _showOwnRuns) _showOwnRuns();
    ServicesView::OnButton(name);
}

void LeaderboardView::Layout(const OverlayGeometry& g) {
    ServicesView::Layout(g);
    const float s = g.scale;
    const float tabWidth = (_list.width - 16 * s) / 3.0f, tabHeight = 46 * s;
    for (int i = 0; i < 3; ++i)
        _buttons.push_back(
            {std::string(kSpanButtons[i]),
             {_list.x + static_cast<float>(i) * (tabWidth + 8 * s), _list.y - tabHeight - 14 * s, tabWidth, tabHeight},
             true});
    // "Your runs" in the header, left of the close button.
    if (_showOwnRuns)
        _buttons.push_back({std::string(services_buttons::kOwnRuns),
                            {_panel.x + _panel.width - 206 * s, _panel.y + 24 * s, 124 * s, 44 * s},
                            true});
}

void LeaderboardView::Draw(const OverlayFrame& frame) {
    const float s = frame.scale;
    const std::vector<LeaderboardEntry>& top = _span == 0 ? _page.AllTime : _span == 1 ? _page.ThisWeek : _page.Today;
    const std::vector<LeaderboardEntry>& around = _span == 0   ? _page.AllTimeAround
                                                  : _span == 1 ? _page.ThisWeekAround
                                                               : _page.TodayAround;
    // The top rows, then (after a gap) the player's own with its neighbours when it is not among
    // them. A null entry is the gap.
    std::vector<const LeaderboardEntry*> entries;
    const LeaderboardEntry* mine = nullptr;
    for (const LeaderboardEntry& e : top) {
        entries.push_back(&e);
        if (e.PlayerId == _page.PlayerId) mine = &e;
    }
    if (!mine && !around.empty()) {
        entries.push_back(nullptr);
        for (const LeaderboardEntry& e : around) {
            entries.push_back(&e);
            if (e.PlayerId == _page.PlayerId) mine = &e;
        }
    }
    const std::string subtitle =
        mine ? _page.LeaderboardName + "  \u00b7  Your rank: " + std::to_string(mine->Rank) : _page.LeaderboardName;
    const Rect list = DrawFrame_(frame, "Leaderboard", subtitle);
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
    frame.draw.SetClip(frame.ToTarget(list));

    const float rowHeight = RowHeight_() * s;
    if (entries.empty() && frame.text) {
        TextStyle none;
        none.size = std::round(18 * s);
        none.align = TextAlign::Center;
        none.color = Color{0.6f, 0.68f, 0.85f, 1.0f};
        DrawOverlayText(frame, "No scores in this time span yet.", {list.x + list.width * 0.5f, list.y + 40 * s}, none);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const float y = list.y + static_cast<float>(i) * rowHeight - _scroll * s;
        if (y + rowHeight < list.y || y > list.y + list.height) continue;
        if (!entries[i]) {
            // The gap between the top rows and the player's own: three dots.
            const Vec2 c = frame.ToTarget(Vec2{list.x + list.width * 0.5f, y + rowHeight * 0.5f});
            for (int d = -1; d <= 1; ++d)
                frame.draw.FillCircle({c.x + static_cast<float>(d) * 16 * s, c.y}, 4 * s, Rgba8{140, 170, 230, 200});
            continue;
        }
        const LeaderboardEntry& e = *entries[i];
        const bool own = e.PlayerId == _page.PlayerId;
        const Rect band = frame.ToTarget(Rect{list.x + 3 * s, y + 3 * s, list.width - 13 * s, rowHeight - 6 * s});
        if (own)
            frame.draw.FillRoundedRect({band.x - 2 * s, band.y - 2 * s, band.width + 4 * s, band.height + 4 * s},
                                       16 * s, Rgba8{157, 255, 192, 200});
        frame.draw.FillRoundedRect(band, 14 * s, own ? Rgba8{26, 84, 64, 245} : Rgba8{24, 36, 74, 230});
        const Vec2 medal{band.x + 30 * s, band.y + band.height * 0.5f};
        frame.draw.FillCircle(medal, 20 * s, MedalColor(e.Rank));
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
        TextStyle score = name;
        score.weight = FontWeight::Bold;
        score.align = TextAlign::Right;
        score.color = Color{1.0f, 0.9f, 0.6f, 1.0f};
        const std::string scoreText = GroupedDigits(e.Score);
        const float right = band.x + band.width - 16 * s;
        const Vec2 scoreSize = frame.text->Measure(scoreText, score);
        frame.text->Draw(scoreText, {right, band.y + band.height * 0.5f}, score);
        // A name too long for the row ends in an ellipsis before the score (and before "(you)").
        const float room = right - scoreSize.x - 12 * s - (band.x + 62 * s);
        const std::string you = own ? "  (you)" : "";
        const std::string shown = e.DisplayName.empty() ? "Player" : e.DisplayName;
        const std::string label =
            FitText(*frame.text, shown, name, room - (you.empty() ? 0.0f : frame.text->Measure(you, name).x)) + you;
        frame.draw.SetClip(
            Rect{band.x, std::max(band.y, frame.ToTarget(list).y), right - scoreSize.x - 12 * s - band.x, band.height});
        frame.text->Draw(label, {band.x + 62 * s, band.y + band.height * 0.5f}, name);
        frame.draw.SetClip(frame.ToTarget(list));
    }
    FinishList_(frame, list, RowHeight_() * static_cast<float>(entries.size()));
}

}  // namespace zo
