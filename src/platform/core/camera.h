#pragma once
/// The orthographic main camera: world <-> viewport (0..1, origin bottom-left) <-> screen pixels
/// (origin top-left, y down) conversions over the play field.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace zo {

class Camera : public Component {
    ZO_COMPONENT(Camera, Component)
public:
    /// Half the view's height in world units.
    float orthographicSize = 5.0f;
    Color backgroundColor{0.02f, 0.02f, 0.06f, 1.0f};
    /// Moves only the drawn picture, world units (a screen shake); the conversions below ignore it,
    /// so what the game computes from the camera does not shake. Set by code, not authored.
    Vec2 drawOffset{0.0f, 0.0f};
    void Reflect(FieldVisitor& v) override {
        v.Field("orthographicSize", orthographicSize);
        v.Field("backgroundColor", backgroundColor);
    }

    float aspect() const;
    /// The world-space rectangle the camera shows.
    Rect WorldViewRect() const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    /// Pixels of the play field per world unit.
    float PixelsPerUnit() const;
};

}  // namespace zo
