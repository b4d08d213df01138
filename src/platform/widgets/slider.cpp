/*
 * Keeps a number within a range and mirrors it into the anchors of a fill and a handle. A pointer
 * position becomes a fraction of an on-screen area and passes through SetNormalizedValue and
 * SetValue to Set_, which clamps, compares and stores it. The bound operations run only if Set_
 * reports a change. Reflect exposes the stored value as it is, so Awake clamps it before it is
 * first shown.
 */
#include "platform/widgets/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/rect_transform.h"

namespace zo {

void Slider::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v.Field("fillRect", fillRect);
    v.Field("handleRect", handleRect);
    v.EnumField("direction", direction, kSliderDirectionNames);
    v.Field("minValue", minValue);
    v.Field("maxValue", maxValue);
    v.Field("wholeNumbers", wholeNumbers);
    v.Field("value", _value);
    v.Binding("onValueChanged", onValueChanged);
}

void Slider::Awake() {
    _value = Clamped_(_value);
    UpdateVisuals();
}

bool Slider::Reversed_() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}
bool Slider::Vertical_() const {
    return direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
}

float Slider::Clamped_(float value) const {
    // The limits may be given backwards: with minValue 10 and maxValue 0 the value stays within 0
    // to 10, and normalizedValue still counts from minValue, so 10 is fraction 0.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    value = Clamp(value, lo, hi);
    return wholeNumbers ? std::round(value) : value;
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero below.
    if (minValue == maxValue) return 0.0f;
    return Clamp01((_value - minValue) / (maxValue - minValue));
}

bool Slider::Set_(float value) {
    // NaN differs from everything, itself included, so it would pass the change test below.
    if (std::isnan(value)) return false;
    const float v = Clamped_(value);
    // Compared after clamping and rounding, so dragging past an end, or within the same whole
    // number, does not notify again.
    if (v == _value) return false;
    _value = v;
    UpdateVisuals();
    return true;
}

void Slider::SetValueWithoutNotify(float value) { Set_(value); }

void Slider::SetValue(float value) {
    if (!Set_(value)) return;
    OperationArg arg;
    arg.kind = OperationArg::Kind::Float;
    arg.f = _value;
    arg.b = _value != 0.0f;
    // 2147483520 is the largest float below 2^31; clamping to it keeps the cast to 32 bits from
    // overflowing.
    arg.i = static_cast<std::int32_t>(std::lround(Clamp(_value, -2147483520.0f, 2147483520.0f)));
    InvokeAll(onValueChanged, arg);
}

void Slider::SetNormalizedValue(float fraction) {
    if (std::isnan(fraction)) return;
    SetValue(Lerp(minValue, maxValue, Clamp01(fraction)));
}

void Slider::UpdateVisuals() {
    Selectable::UpdateVisuals();
    const float n = normalizedValue();
    const float at = Reversed_() ? 1.0f - n : n;
    auto axis = [this](Vec2& v) -> float& { return Vertical_() ? v.y : v.x; };
    if (RectTransform* fill = fillRect.get()) {
        // Both anchors are reset first, so the fill spans its parent across the axis and no
        // fraction is left over from another direction. At 0.3, a reversed fill then runs from 0.7
        // to 1.
        fill->anchorMin = {0.0f, 0.0f};
        fill->anchorMax = {1.0f, 1.0f};
        if (Reversed_())
            axis(fill->anchorMin) = at;
        else
            axis(fill->anchorMax) = at;
    }
    if (RectTransform* handle = handleRect.get()) {
        handle->anchorMin = {0.0f, 0.0f};
        handle->anchorMax = {1.0f, 1.0f};
        axis(handle->anchorMin) = at;
        axis(handle->anchorMax) = at;
    }
}

void Slider::OnPointerDown(const PointerEventData& e) {
    if (!isInteractable()) return;
    // Cleared on each press, so a press beside the handle moves the value to the finger. The
    // offset then holds for the drags that follow.
    _grabOffset = {};
    if (RectTransform* handle = handleRect.get())
        if (const auto node = LayoutOf(handle->gameObject(), world().screen())) {
            const Rect r = node->ScreenRect();
            // Measured from the handle's centre: a press 4 px to its right is taken back by 4 px
            // in SetFromPointer_.
            if (HitRect(r, e.position)) _grabOffset = e.position - Vec2{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        }
    SetFromPointer_(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (isInteractable()) SetFromPointer_(e.position);
}

void Slider::SetFromPointer_(Vec2 position) {
    // The area the handle (or the fill) moves in.
    const GameObject* area = &gameObject();
    if (RectTransform* h = handleRect.get(); h && h->gameObject().parent())
        area = h->gameObject().parent();
    else if (RectTransform* f = fillRect.get(); f && f->gameObject().parent())
        area = f->gameObject().parent();
    const auto node = LayoutOf(*area, world().screen());
    if (!node) return;
    const Rect r = node->ScreenRect();
    const Vec2 p = position - _grabOffset;
    float t = 0.0f;
    if (Vertical_()) {
        if (r.height <= 0.0f) return;
        t = 1.0f - (p.y - r.y) / r.height;  // screen y runs down; the slider's fraction runs up
    } else {
        if (r.width <= 0.0f) return;
        t = (p.x - r.x) / r.width;
    }
    t = Clamp01(t);
    // Mirrors the flip in UpdateVisuals, so that the driven anchors land under the finger in
    // reversed directions too.
    SetNormalizedValue(Reversed_() ? 1.0f - t : t);
}

bool Slider::ScriptedClick(std::string* error) {
    if (error) *error = "the slider '" + gameObject().name() + "' is set by touches, not clicked";
    return false;
}

}  // namespace zo
