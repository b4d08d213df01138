// What the link code's card and the code entry share: where the card stands and how it is drawn.
#include <algorithm>
#include <cmath>

#include "platform/render/draw2d.h"
#include "platform/render/text_renderer.h"
#include "platform/services/local/services_overlays.h"

namespace zo {

// The card gives up width on a narrow area but keeps its scaled height. At scale 1, a 400-wide
// card in a 360-wide safe area becomes 328 wide, which leaves 16 on either side. The top stays at
// least 16 scaled units below the safe area's top edge.
Rect LinkCodeCardRect(const OverlayGeometry& geometry, float width, float height) {
    const float s = geometry.scale;
    const Rect safe = geometry.safeArea;
    const float w = std::min(safe.width - 32 * s, width * s), h = height * s;
    return {safe.x + (safe.width - w) * 0.5f, safe.y + std::max(16 * s, (safe.height - h) * 0.5f), w, h};
}

// Only the backdrop follows age: at 0.1 seconds shown is 0.5 and its alpha is 100 of 200. The
// caller draws its text with the returned style, already wrapped to the card.
TextStyle DrawLinkCodePanel(const OverlayFrame& frame, Rect card, float age, std::string_view title) {
    const float s = frame.scale;
    const float shown = std::clamp(age / 0.2f, 0.0f, 1.0f);
    frame.draw.FillRect(frame.field, Rgba8{2, 4, 12, static_cast<std::uint8_t>(200 * shown)});
    DrawOverlayPanel(frame, card);
    const float cx = card.x + card.width * 0.5f;
    TextStyle heading;
    heading.size = std::round(26 * s);
    heading.weight = FontWeight::Bold;
    heading.align = TextAlign::Center;
    heading.outline = static_cast<std::int32_t>(std::round(1.5f * s));
    DrawOverlayText(frame, title, {cx, card.y + 24 * s}, heading);
    TextStyle body;
    body.size = std::round(16 * s);
    body.align = TextAlign::Center;
    body.color = Color{0.78f, 0.84f, 0.96f, 1.0f};
    body.wrapWidth = card.width - 56 * s;
    return body;
}

}  // namespace zo
