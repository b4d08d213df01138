#pragma once
/// Base of the components that draw something; it gives the engine the world-space bounds used
/// for the "left the camera's view" notice and the draw order.
#include <cstdint>
#include <optional>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace zo {

class Draw2D;
struct ViewTransform;

class Renderer : public Component {
    ZO_ABSTRACT_COMPONENT(Renderer, Component)
public:
    /// Draws through the camera's view. Called by the drawing system for active, enabled renderers.
    virtual void Draw(Draw2D& draw, const ViewTransform& view) const = 0;
    /// World-space bounds of what is drawn, or nullopt when nothing is drawn now.
    virtual std::optional<Rect> WorldBounds() const = 0;
    /// Draw order: higher draws on top.
    std::int32_t sortingOrder = 0;
    void Reflect(FieldVisitor& v) override { v.Field("sortingOrder", sortingOrder); }

private:
    friend class World;
    bool _wasVisible = false;  // inside the camera's view at the last check
};

}  // namespace zo
