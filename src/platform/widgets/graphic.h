#pragma once
/// Base of the widgets that draw something (images, texts): a colour, whether touches hit it, and
/// the drawing step the canvas drawer calls in hierarchy order.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/widgets/shape_rows.h"

namespace zo {

class Draw2D;
class TextRenderer;
struct LayoutNode;

/// What a widget draws with during one canvas pass.
struct WidgetDrawContext {
    Draw2D& draw;
    /// Null when no fonts are open: texts are then not drawn.
    TextRenderer* text;
    /// The play field in target pixels: widget screen rectangles are relative to its corner.
    Rect playField;
    /// Scratch space for shapes and outlines, reused from widget to widget.
    ShapeScratch& scratch;
};

class Graphic : public Component {
    ZO_ABSTRACT_COMPONENT(Graphic, Component)
public:
    Color color = Color::White();
    /// Whether a touch on this graphic counts as a touch on the interface (and stops there).
    bool raycastTarget = true;

    void Reflect(FieldVisitor& v) override;
    /// Draws the widget in `node`'s rectangle.
    virtual void DrawWidget(WidgetDrawContext& context, const LayoutNode& node) const = 0;

    /// The colour drawn: `color` times the tint of the button or slider that drives this graphic,
    /// with the alpha of a toggle's on/off state.
    Color DrawnColor() const;

    // Set by the widgets that drive this graphic; not authored.
    /// Colour multiplier of a button's normal / highlighted / pressed / disabled state.
    Color tint() const { return _tint; }
    void SetTint(Color tint) { _tint = tint; }
    /// Opacity multiplier (a toggle hides its check mark with 0).
    float alpha() const { return _alpha; }
    void SetAlpha(float alpha) { _alpha = alpha; }

private:
    Color _tint = Color::White();
    float _alpha = 1.0f;
};

}  // namespace zo
