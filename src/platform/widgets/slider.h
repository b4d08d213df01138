#pragma once
/// A slider: a value between `minValue` and `maxValue` shown by a fill rectangle (and a handle),
/// set by pressing or dragging along it. Every change of the value, by a finger or from code,
/// runs the operations bound to `onValueChanged` with the new value as a float argument
/// (SetValueWithoutNotify does not).
///
/// The fill's anchors are driven: along the slider's direction they run from the start to the
/// value's fraction, across it they span the fill's parent. The handle's anchors sit at the
/// fraction. Dragging maps the finger over the handle's parent (or the fill's parent, or the
/// slider itself) onto the range.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/widgets/selectable.h"

namespace zo {

class RectTransform;

enum class SliderDirection : std::int32_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
inline constexpr std::string_view kSliderDirectionNames[] = {"LeftToRight", "RightToLeft", "BottomToTop",
                                                             "TopToBottom"};

class Slider : public Selectable {
    ZO_COMPONENT(Slider, Selectable)
public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    /// Rounds the value to whole numbers.
    bool wholeNumbers = false;
    std::vector<OperationBinding> onValueChanged;

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void UpdateVisuals() override;

    float value() const { return _value; }
    /// Sets the value, clamped to the range (and rounded with wholeNumbers); when it differs from
    /// the current one, updates the fill and runs onValueChanged. A NaN is ignored.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    /// The value as a fraction of the range (0 when the range is empty).
    float normalizedValue() const;
    void SetNormalizedValue(float fraction);

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    bool ScriptedClick(std::string* error) override;

private:
    float Clamped_(float value) const;
    bool Set_(float value);
    void SetFromPointer_(Vec2 position);
    bool Reversed_() const;
    bool Vertical_() const;

    float _value = 0.0f;
    /// Where within the handle the press began, so that grabbing the handle does not jump it.
    Vec2 _grabOffset{};
};

}  // namespace zo
