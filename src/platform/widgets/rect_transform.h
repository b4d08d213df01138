#pragma once
/// The layout rectangle of an interface object: where it sits inside its parent's rectangle.
///
/// Coordinates are canvas units with y up. The anchors are fractions of the parent's rectangle
/// ((0, 0) its lower-left corner, (1, 1) its upper-right); each corner of this rectangle sits at its
/// anchor plus an offset. `anchoredPosition` is where the pivot sits relative to the anchors' point
/// for the pivot, and `sizeDelta` is how much larger than the span between the anchors the
/// rectangle is. With both anchors at one point `sizeDelta` is simply the size.
///
/// The object's local scale scales the rectangle and everything inside it about the pivot (dialogs
/// grow their content this way); the transform's position and rotation are not used for layout.
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace zo {

class RectTransform : public Component {
    ZO_COMPONENT(RectTransform, Component)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// The point the rectangle is placed and scaled about, as a fraction of its own size.
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};

    void Reflect(FieldVisitor& v) override;

    /// The lower-left corner relative to the lower-left anchor.
    Vec2 offsetMin() const;
    /// The upper-right corner relative to the upper-right anchor.
    Vec2 offsetMax() const;
    /// Moves the lower-left corner, keeping the upper-right one where it is.
    void SetOffsetMin(Vec2 offset);
    /// Moves the upper-right corner, keeping the lower-left one where it is.
    void SetOffsetMax(Vec2 offset);
    /// Fills the parent's rectangle, inset by `insetMin` at the lower-left and `insetMax` at the
    /// upper-right (positive insets shrink it).
    void SetStretch(Vec2 insetMin = {}, Vec2 insetMax = {});
};

/// A child rectangle placed in its parent's rectangle (both in the parent's local coordinates).
struct RectPlacement {
    Rect rect;           ///< x, y: the lower-left corner
    Vec2 pivotPosition;  ///< where the child's pivot lies
};

/// The layout rule itself: places a rectangle with these settings inside `parentRect`.
RectPlacement PlaceRect(Rect parentRect, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                        Vec2 sizeDelta);
inline RectPlacement PlaceRect(Rect parentRect, const RectTransform& t) {
    return PlaceRect(parentRect, t.anchorMin, t.anchorMax, t.pivot, t.anchoredPosition, t.sizeDelta);
}

}  // namespace zo
