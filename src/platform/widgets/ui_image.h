#pragma once
/// An image widget: a coloured rectangle, rounded rectangle or ellipse, or a vector sprite fitted
/// into its rectangle, optionally filled only part of the way (bars) and outlined.
///
/// Called UiImage because zo::Image is the RGBA picture of the drawing layer; scene data names it
/// "UiImage".
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/core/math.h"
#include "platform/widgets/graphic.h"

namespace zo {

class SpriteShape;

enum class ImageShape : std::int32_t { Rectangle, RoundedRectangle, Ellipse };
inline constexpr std::string_view kImageShapeNames[] = {"Rectangle", "RoundedRectangle", "Ellipse"};

/// Which way a partly filled image fills: from the left edge, or from the bottom edge.
enum class FillMethod : std::int32_t { Horizontal, Vertical };
inline constexpr std::string_view kFillMethodNames[] = {"Horizontal", "Vertical"};

class UiImage : public Graphic {
    ZO_COMPONENT(UiImage, Graphic)
public:
    /// A sprite drawn into the rectangle, tinted by the colour; without one, `shape` is drawn.
    std::shared_ptr<const SpriteShape> sprite;
    /// Keeps the sprite's shape (fits it inside the rectangle, centred) instead of stretching it.
    bool preserveAspect = true;
    ImageShape shape = ImageShape::Rectangle;
    /// Corner radius of a rounded rectangle, canvas units.
    float cornerRadius = 12.0f;
    /// The part drawn, 0..1, measured along `fillMethod`: bars fill this way.
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// An outline just inside the shape's edge, canvas units (0: none). Not drawn for sprites.
    float outlineWidth = 0.0f;
    Color outlineColor = Color::Black();

    void Reflect(FieldVisitor& v) override;
    void DrawWidget(WidgetDrawContext& context, const LayoutNode& node) const override;
};

}  // namespace zo
