#pragma once
namespace zo {
/// Registers the interface widget types (RectTransform, Canvas, UiImage, Text, Button, Toggle,
/// Slider) for scene data.
void RegisterWidgetComponents();
}  // namespace zo
