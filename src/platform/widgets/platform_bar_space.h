#pragma once
/// Keeps an interface panel clear of the bars that an outside platform lays over the screen's top
/// or bottom (an ad banner: ScreenInfo::coveredTop / coveredBottom). While a bar overlaps the
/// panel's authored rectangle, the panel's edge on that side moves in to the bar's edge, so that
/// what is anchored there (bottom buttons, the on-screen joystick) sits clear of it; without a bar
/// the panel keeps its authored layout.
///
/// For panels whose rectangle follows their parent's (a full-screen or safe-area panel): it
/// changes the panel's offsets, never its anchors.
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace zo {

class PlatformBarSpace : public Component {
    ZO_COMPONENT(PlatformBarSpace, Component)
public:
    /// Reads the authored offsets.
    void Awake() override;
    /// Follows the bars, which come and go as the platform shows them.
    void Update() override;

    /// Canvas units the bottom and the top edge are moved in by now.
    float bottomInset() const { return _bottom; }
    float topInset() const { return _top; }

private:
    Vec2 _authoredMin{};
    Vec2 _authoredMax{};
    float _bottom = 0.0f;
    float _top = 0.0f;
};

}  // namespace zo
