/*
 * Draws the string with a single call to the text renderer and keeps nothing between draws. The
 * font size and outline are turned from canvas units into pixels by the node's vertical scale. The
 * alignment is split into a column and a row, which pick both the style's alignment and the
 * matching point on the rectangle.
 */
#include "platform/widgets/text.h"

#include <algorithm>
#include <cmath>

#include "platform/render/text_renderer.h"
#include "platform/widgets/layout.h"

namespace zo {

void Text::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v.Field("text", text);
    v.Field("fontSize", fontSize);
    v.EnumField("alignment", alignment, kTextAnchorNames);
    v.Field("bold", bold);
    v.Field("wrap", wrap);
    v.Field("outlineWidth", outlineWidth);
    v.Field("outlineColor", outlineColor);
}

void Text::DrawWidget(WidgetDrawContext& context, const LayoutNode& node) const {
    if (!context.text || text.empty()) return;
    const Color drawn = DrawnColor();
    if (drawn.a <= 0.0f) return;
    const Rect r = node.ScreenRect();
    const float unit = node.PixelsPerUnit().y;
    const float pixels = fontSize * unit;
    // Below a pixel (a dialog's first frame of growing) there is nothing readable to draw.
    if (!(pixels >= 1.0f) || r.width <= 0.0f) return;

    // The enumerators run row by row, three to a row, so MiddleRight (5) gives column 2 and row 1.
    // Reordering them would break this.
    const auto index = static_cast<std::int32_t>(alignment);
    const std::int32_t column = index % 3, row = index / 3;
    TextStyle style;
    style.size = pixels;
    style.weight = bold ? FontWeight::Bold : FontWeight::Regular;
    style.align = column == 0 ? TextAlign::Left : column == 1 ? TextAlign::Center : TextAlign::Right;
    style.verticalAlign = row == 0   ? TextVerticalAlign::Top
                          : row == 1 ? TextVerticalAlign::Middle
                                     : TextVerticalAlign::Bottom;
    style.color = drawn;
    if (outlineWidth > 0.0f) {
        // A thin rim would round away to nothing: 0.3 px becomes 1.
        style.outline = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(outlineWidth * unit)));
        // The rim fades with the text: 0.85 at half opacity gives 0.425.
        style.outlineColor = outlineColor.WithAlpha(outlineColor.a * drawn.a);
    }
    style.wrapWidth = wrap ? r.width : 0.0f;

    const float x = column == 0 ? r.x : column == 1 ? r.x + r.width * 0.5f : r.x + r.width;
    const float y = row == 0 ? r.y : row == 1 ? r.y + r.height * 0.5f : r.y + r.height;
    context.text->Draw(text, {x + context.playField.x, y + context.playField.y}, style);
}

}  // namespace zo
