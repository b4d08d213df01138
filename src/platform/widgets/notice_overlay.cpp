/*
 * Shows a timed notice: Show() starts the countdown, Step() runs it down, and Draw() sizes the
 * panel to the safe area and to whether there is a detail line.
 */
#include "platform/widgets/notice_overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/render/text_renderer.h"

namespace zo {

void NoticeOverlay::Show(std::string title, std::string detail) {
    _title = std::move(title);
    _detail = std::move(detail);
    _secondsLeft = kShowSeconds;
}

// Stops at zero, where Showing() turns false.
void NoticeOverlay::Step(float realSeconds) { _secondsLeft = std::max(0.0f, _secondsLeft - realSeconds); }

void NoticeOverlay::Draw(const OverlayFrame& frame) {
    const float s = frame.scale;
    const Rect safe = frame.safeArea;
    // At scale 1 with a safe area 540 wide this is min(508, 500) = 500, leaving 20 on each side; a
    // narrower area keeps margins of 16.
    const float width = std::min(safe.width - 32 * s, 500 * s);
    const Rect panel{safe.x + (safe.width - width) * 0.5f, safe.y + 24 * s, width, _detail.empty() ? 70 * s : 118 * s};
    DrawOverlayPanel(frame, panel);
    TextStyle title;
    title.size = std::round(26 * s);
    title.weight = FontWeight::Bold;
    title.align = TextAlign::Center;
    title.color = Color{1.0f, 0.82f, 0.35f, 1.0f};
    title.wrapWidth = width - 32 * s;
    DrawOverlayText(frame, _title, {panel.x + width * 0.5f, panel.y + 20 * s}, title);
    if (_detail.empty()) return;
    TextStyle detail;
    detail.size = std::round(20 * s);
    detail.align = TextAlign::Center;
    detail.wrapWidth = width - 32 * s;
    DrawOverlayText(frame, _detail, {panel.x + width * 0.5f, panel.y + 62 * s}, detail);
}

}  // namespace zo
