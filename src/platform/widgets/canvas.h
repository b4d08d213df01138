#pragma once
/// The root of an interface: it lays its child widgets out over the whole screen and draws them
/// after the world.
///
/// Widgets are authored against a reference resolution (540 x 960 canvas units by default); the
/// canvas scales that to the screen, blending between fitting the width and fitting the height by
/// `matchWidthOrHeight` (0 follows the width, 1 the height, 0.5 halfway on a logarithmic scale).
/// On the game's portrait play field both give the same scale. Canvas units have y up, with the
/// origin at the screen's lower-left corner.
///
/// Only outermost canvases are roots; a canvas inside another one is laid out as an ordinary
/// widget of the outer one.
#include <cstdint>

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace zo {

struct ScreenInfo;

class Canvas : public Component {
    ZO_COMPONENT(Canvas, Component)
public:
    Vec2 referenceResolution{540.0f, 960.0f};
    float matchWidthOrHeight = 0.5f;
    /// Canvases draw in increasing order (and the one drawn last is hit first); equal orders keep
    /// the order in which they were created.
    std::int32_t sortingOrder = 0;

    void Reflect(FieldVisitor& v) override;

    /// Screen pixels per canvas unit on `screen`; always > 0.
    float ScaleFactor(const ScreenInfo& screen) const;
};

/// The outermost canvas on `object` or above it, or nullptr when the object is not in an interface.
Canvas* RootCanvasOf(const GameObject& object);

}  // namespace zo
