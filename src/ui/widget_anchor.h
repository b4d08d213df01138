#pragma once
/// Keeps a world object over an interface widget, so that world-space decoration (the ship
/// preview of the main screen and its pad) stays where the interface leaves room for it whatever
/// the screen's size and safe area.
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace zo {

class WidgetAnchor : public Component {
    ZO_COMPONENT(WidgetAnchor, Component)
public:
    /// The interface object whose centre the object follows.
    Ref<GameObject> Widget;
    /// Added to the world point under the widget's centre (world units); the depth is kept.
    Vec3 Offset{};

    void Reflect(FieldVisitor& v) override;
    /// Places the object before its first frame is drawn.
    void Start() override { Place(); }
    /// Follows the widget (its layout may change with the screen).
    void Update() override { Place(); }

    /// Moves the object to the world point under the widget's centre plus Offset; does nothing
    /// without a main camera or when the widget is not laid out on an active canvas.
    void Place();
};

}  // namespace zo
