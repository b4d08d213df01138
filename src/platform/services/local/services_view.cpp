// What the two views share: the full-screen panel with its title and close button, the list that
// scrolls under it, and the texts of dates and scores.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/render/draw2d.h"
#include "platform/render/text_renderer.h"
#include "platform/services/local/services_overlays.h"

namespace zo {

// Unlike IsoTime this has no special case for 0, which comes out as a date around the start of
// 1970.
std::string ViewDate(std::int64_t ms) {
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%d %b %Y", &local);
    return std::string(text, n);
}

std::string GroupedDigits(std::int64_t score) {
    // The magnitude as unsigned, so that the lowest 64-bit value has one too.
    const auto magnitude =
        score < 0 ? 0ull - static_cast<unsigned long long>(score) : static_cast<unsigned long long>(score);
    const std::string digits = std::to_string(magnitude);
    std::string out = score < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits left are a multiple of three: for "1234567" that is
        // before index 1 (6 left) and index 4 (3 left), giving "1,234,567". The test on i keeps
        // "123" from starting with a comma, and the sign is not counted.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

void ServicesView::OnButton(std::string_view name) {
    if (name == services_buttons::kClose) _showing = false;
}

// Sets the rectangles that drawing uses and the scale by which OnDrag turns pixels into reference
// pixels. It replaces the whole button list, so an override that adds buttons must do so after
// calling this.
void ServicesView::Layout(const OverlayGeometry& g) {
    const float s = g.scale;
    _scale = s;
    const Rect safe = g.safeArea;
    _panel = {safe.x + 14 * s, safe.y + 14 * s, safe.width - 28 * s, safe.height - 28 * s};
    // With the leaderboard's extra 64 the list starts 164 reference pixels below the panel's top.
    const float top = _panel.y + (100 + HeaderExtra_()) * s;
    _list = {_panel.x + 16 * s, top, _panel.width - 32 * s, _panel.y + _panel.height - 20 * s - top};
    _buttons = {{std::string(services_buttons::kClose),
                 {_panel.x + _panel.width - 72 * s, _panel.y + 20 * s, 52 * s, 52 * s},
                 true}};
}

// Leaves the clip set to the list, so rows drawn next are cut at its edges; FinishList_ has to
// follow to lift it.
Rect ServicesView::DrawFrame_(const OverlayFrame& frame, std::string_view title, std::string_view subtitle) {
    const float s = frame.scale;
    // The backdrop fades in over 0.2 seconds: at 0.1 its alpha is 100 of 200.
    const float shown = std::clamp(_age / 0.2f, 0.0f, 1.0f);
    frame.draw.FillRect(frame.field, Rgba8{2, 4, 12, static_cast<std::uint8_t>(200 * shown)});
    DrawOverlayPanel(frame, _panel);

    TextStyle heading;
    heading.size = std::round(32 * s);
    heading.weight = FontWeight::Bold;
    heading.outline = static_cast<std::int32_t>(std::round(2.0f * s));
    DrawOverlayText(frame, title, {_panel.x + 28 * s, _panel.y + 24 * s}, heading);
    TextStyle small;
    small.size = std::round(16 * s);
    small.color = Color{0.55f, 0.82f, 1.0f, 1.0f};
    DrawOverlayText(frame, subtitle, {_panel.x + 30 * s, _panel.y + 66 * s}, small);
    for (const OverlayButton& b : _buttons)
        if (b.name == services_buttons::kClose) DrawOverlayButton(frame, b, "", OverlayButtonStyle::Close);

    const Rect line = frame.ToTarget(Rect{_list.x, _list.y - 2 * s, _list.width, 1.5f * s});
    frame.draw.FillRect(line, Rgba8{106, 184, 255, 90});
    frame.draw.SetClip(frame.ToTarget(_list));
    return _list;
}

// Scrolling and dragging move _scroll without limits; this is where it is brought back into range.
void ServicesView::FinishList_(const OverlayFrame& frame, Rect list, float contentHeight) {
    const float s = frame.scale;
    frame.draw.SetClip(frame.field);
    const float visible = list.height / s;
    const float maxScroll = std::max(0.0f, contentHeight - visible);
    _scroll = std::clamp(_scroll, 0.0f, maxScroll);
    // When everything fits there is no bar, and the divisions below never see a zero.
    if (maxScroll <= 0.0f) return;
    // A thin bar at the right edge: how much of the list shows, and where.
    const float trackHeight = list.height;
    // Never shorter than 36 reference pixels, so a long list still has a visible bar.
    const float barHeight = std::max(36 * s, trackHeight * visible / contentHeight);
    // At scale 1, a 400 pixel list with 1000 of content scrolls up to 600 and has a 160 bar; at
    // scroll 300 the bar sits 120 down, half of the free 240.
    const float barY = list.y + (trackHeight - barHeight) * (_scroll / maxScroll);
    frame.draw.FillRoundedRect(frame.ToTarget(Rect{list.x + list.width - 5 * s, barY, 4 * s, barHeight}), 2 * s,
                               Rgba8{160, 210, 255, 150});
}

}  // namespace zo
