/*
 * Converts between two descriptions of a rectangle, pivot position with size and corner offsets
 * from the anchors, and places it in its parent. The offsets are computed on demand from
 * anchoredPosition and sizeDelta, so the two cannot drift apart.
 */
#include "platform/widgets/rect_transform.h"

namespace zo {

namespace {
Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

void RectTransform::Reflect(FieldVisitor& v) {
    v.Field("anchorMin", anchorMin);
    v.Field("anchorMax", anchorMax);
    v.Field("pivot", pivot);
    v.Field("anchoredPosition", anchoredPosition);
    v.Field("sizeDelta", sizeDelta);
}

Vec2 RectTransform::offsetMin() const { return anchoredPosition - Scale(sizeDelta, pivot); }

Vec2 RectTransform::offsetMax() const { return anchoredPosition + Scale(sizeDelta, Vec2{1.0f, 1.0f} - pivot); }

// Size 100, pivot 0.5 and position 0 give offsets -50 and 50. Setting the lower one to -30 is a
// change of 20: size 80, position 10, and the upper offset stays 10 + 40 = 50.
void RectTransform::SetOffsetMin(Vec2 offset) {
    const Vec2 change = offset - offsetMin();
    sizeDelta -= change;
    anchoredPosition += Scale(change, Vec2{1.0f, 1.0f} - pivot);
}

void RectTransform::SetOffsetMax(Vec2 offset) {
    const Vec2 change = offset - offsetMax();
    sizeDelta += change;
    anchoredPosition += Scale(change, pivot);
}

void RectTransform::SetStretch(Vec2 insetMin, Vec2 insetMax) {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    SetOffsetMin(insetMin);
    // Negated because the upper-right offset points outwards, while a positive inset goes inwards.
    SetOffsetMax(-insetMax);
}

RectPlacement PlaceRect(Rect parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                        Vec2 sizeDelta) {
    // Each corner is its anchor's point in the parent plus its offset; the pivot follows from the
    // corners. Computed corner by corner so that whole-number layouts stay exact.
    const Vec2 low{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
    const Vec2 high{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
    const Vec2 min = low + anchoredPosition - Scale(sizeDelta, pivot);
    const Vec2 max = high + anchoredPosition + Scale(sizeDelta, Vec2{1.0f, 1.0f} - pivot);
    // In a parent 200 wide at x 0, anchors 0 and 1 with sizeDelta -20, pivot 0.5 and position 0
    // give corners 10 and 190, width 180 and pivot at 100.
    const Vec2 size = max - min;
    return {{min.x, min.y, size.x, size.y}, min + Scale(size, pivot)};
}

}  // namespace zo
