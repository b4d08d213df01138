#pragma once
/// A text widget: UTF-8 text laid out inside its rectangle at an alignment, at a font size in
/// canvas units (so it scales with the canvas and with dialogs that grow their content).
///
/// Texts do not catch touches unless `raycastTarget` is set: a label over the play field should
/// not stop a finger from steering.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/widgets/graphic.h"

namespace zo {

/// Where the text sits in its rectangle.
enum class TextAnchor : std::int32_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
inline constexpr std::string_view kTextAnchorNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                        "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                        "LowerLeft",  "LowerCenter",  "LowerRight"};

class Text : public Graphic {
    ZO_COMPONENT(Text, Graphic)
public:
    Text() { raycastTarget = false; }

    std::string text;
    /// Height of the font's em, canvas units.
    float fontSize = 24.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    /// Breaks lines at spaces to fit the rectangle's width (otherwise only at "\n").
    bool wrap = true;
    /// A dark rim around the glyphs that keeps them readable over the sky, canvas units (0: none).
    float outlineWidth = 0.0f;
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.85f};

    void Reflect(FieldVisitor& v) override;
    void DrawWidget(WidgetDrawContext& context, const LayoutNode& node) const override;
};

}  // namespace zo
