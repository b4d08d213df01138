#pragma once
/// Fits an interface panel into the part of the screen that notches and rounded corners leave
/// free, by setting the anchors of the panel's layout rectangle to the screen's safe area.
///
/// The panel's parent is expected to cover the whole screen, so that the anchors (fractions of
/// the parent) are fractions of the screen. The fit runs once, when the object is created.
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace zo {

class RectTransform;

class SafeArea : public Component {
    ZO_COMPONENT(SafeArea, Component)
public:
    /// Takes the layout rectangle of its own object and fits it (Refresh).
    void Awake() override;

private:
    /// Reads the safe area and applies it when it differs from the one last applied.
    void Refresh_();
    /// The screen's safe area in pixels: x, y from the lower-left corner, width, height.
    Rect GetSafeArea_() const;
    /// Stores `area` and sets the anchors from it.
    void ApplySafeArea_(Rect area);

    Ref<RectTransform> _rectTransform;
    /// The safe area last applied; all zero until the first fit.
    Rect _safeArea{0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace zo
