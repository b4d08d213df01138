// "Your runs": the player's last games kept on this device, each with a Watch button.
#include <charconv>
#include <cmath>

#include "platform/render/draw2d.h"
#include "platform/render/text_renderer.h"
#include "platform/services/local/services_overlays.h"

namespace zo {

namespace {

// Reference pixels, multiplied by the scale where used: at scale 2 the button is 200 by 88.
constexpr float kWatchWidth = 100.0f, kWatchHeight = 44.0f;

// Layout names the buttons with this and Draw finds them by it; OnButton reads the row number back
// out of the name, so the two forms must change together.
std::string WatchButtonName(std::size_t row) {
    return std::string(services_buttons::kWatchRunPrefix) + std::to_string(row);
}

}  // namespace

// The base layout has to run first, because the buttons are placed from the list area it sets.
void OwnRunsView::Layout(const OverlayGeometry& g) {
    ServicesView::Layout(g);
    // A Watch button for each row that can be watched and shows in the list (buttons scrolled out
    // of it cannot be pressed).
    const float s = g.scale, rowHeight = RowHeight_() * s;
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        if (!_rows[i].Blocked.empty()) continue;
        // The scroll is kept in reference pixels, so it is scaled before it is subtracted. At
        // scale 1, scrolled by 100, row 2 starts 2 * 80 - 100 = 60 below the list's top and its
        // button 18 lower, at 78.
        const float y = _list.y + static_cast<float>(i) * rowHeight - _scroll * s;
        const Rect button{_list.x + _list.width - (kWatchWidth + 18) * s, y + (rowHeight - kWatchHeight * s) * 0.5f,
                          kWatchWidth * s, kWatchHeight * s};
        // The whole button must fit. With the same scroll, row 1 starts at -20 and its button at
        // -2, so it gets none although Draw still shows the rest of the row.
        if (button.y < _list.y || button.y + button.height > _list.y + _list.height) continue;
        _buttons.push_back({WatchButtonName(i), button, true});
    }
}

// Takes the names with the Watch prefix itself and leaves others, such as the close button's, to
// the base view.
void OwnRunsView::OnButton(std::string_view name) {
    if (name.starts_with(services_buttons::kWatchRunPrefix)) {
        const std::string_view digits = name.substr(services_buttons::kWatchRunPrefix.size());
        std::size_t row = 0;
        const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), row);
        // The number must fill the rest of the name and be a row of the present list: "watch_run_"
        // and "watch_run_2x" are ignored, and so is "watch_run_5" when there are five rows.
        if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size() || row >= _rows.size()) return;
        // An empty answer leaves the row as it was. A reason makes the row blocked, so the next
        // layout gives it no button and Draw shows the reason in place of the details.
        if (_rows[row].Blocked.empty() && _onWatch) _rows[row].Blocked = _onWatch(row);
        return;
    }
    ServicesView::OnButton(name);
}

void OwnRunsView::Draw(const OverlayFrame& frame) {
    const float s = frame.scale;
    const Rect list = DrawFrame_(frame, "Your runs", "Your last games on this device");
    const float rowHeight = RowHeight_() * s;
    if (_rows.empty() && frame.text) {
        TextStyle none;
        none.size = std::round(18 * s);
        none.align = TextAlign::Center;
        none.color = Color{0.6f, 0.68f, 0.85f, 1.0f};
        DrawOverlayText(frame, "No games played on this device yet.", {list.x + list.width * 0.5f, list.y + 40 * s},
                        none);
    }
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        const float y = list.y + static_cast<float>(i) * rowHeight - _scroll * s;
        // Skips rows wholly outside the list. Those partly inside are drawn in full and cut by the
        // clip that DrawFrame_ set.
        if (y + rowHeight < list.y || y > list.y + list.height) continue;
        const OwnRunRow& row = _rows[i];
        const Rect band = frame.ToTarget(Rect{list.x + 3 * s, y + 3 * s, list.width - 13 * s, rowHeight - 6 * s});
        frame.draw.FillRoundedRect(band, 14 * s, Rgba8{24, 36, 74, 230});
        const std::string name = WatchButtonName(i);
        float right = band.x + band.width - 14 * s;  // target pixels
        // Going by the buttons Layout made, rather than by Blocked, keeps what is drawn the same
        // as what can be pressed. Where there is one, the text's right edge moves to 12 reference
        // pixels left of it.
        for (const OverlayButton& b : _buttons)
            if (b.name == name) {
                DrawOverlayButton(frame, b, "Watch", OverlayButtonStyle::Primary);
                right = frame.ToTarget(b.rect).x - 12 * s;
            }
        // Without a text renderer the bands and buttons are still drawn.
        if (!frame.text) continue;
        TextStyle title;
        title.size = std::round(20 * s);
        title.weight = FontWeight::Bold;
        title.verticalAlign = TextVerticalAlign::Middle;
        TextStyle score = title;
        score.align = TextAlign::Right;
        score.color = Color{1.0f, 0.9f, 0.6f, 1.0f};
        TextStyle detail;
        detail.size = std::round(15 * s);
        detail.verticalAlign = TextVerticalAlign::Middle;
        detail.color = Color{0.62f, 0.74f, 0.95f, 1.0f};
        const float left = band.x + 18 * s;
        const std::string scoreText = GroupedDigits(row.Score);
        const Vec2 scoreSize = frame.text->Measure(scoreText, score);
        frame.text->Draw(scoreText, {right, band.y + band.height * 0.34f}, score);
        // The score is measured first and the title gets what is left: with right 600, left 20, a
        // score 100 wide and scale 1, that is 600 - 100 - 12 - 20 = 468.
        const float room = right - scoreSize.x - 12 * s - left;
        frame.text->Draw(FitText(*frame.text, row.Title, title, room), {left, band.y + band.height * 0.34f}, title);
        // Under the title: the run's details, or why it cannot be watched.
        const bool blocked = !row.Blocked.empty();
        if (blocked) detail.color = Color{1.0f, 0.72f, 0.45f, 1.0f};
        std::string line = blocked ? row.Blocked : row.Detail;
        // A reason may be worded to follow other text, so its first letter is raised when it
        // stands alone. Only a to z change, and a blocked row's line is not empty, so line[0]
        // exists.
        if (blocked && line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 'a' + 'A');
        frame.text->Draw(FitText(*frame.text, line, detail, right - left), {left, band.y + band.height * 0.72f},
                         detail);
    }
    // The height is passed unscaled, in the unit of the scroll it limits: five rows make 400.
    FinishList_(frame, list, RowHeight_() * static_cast<float>(_rows.size()));
}

}  // namespace zo
