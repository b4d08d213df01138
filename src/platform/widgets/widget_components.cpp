/*
 * Registers the widget component types in one function. A new widget type needs its header
 * included here and its own RegisterComponent call. PlatformBarSpace is registered as well, in
 * addition to the types the header lists.
 */
#include "platform/widgets/widget_components.h"

#include "platform/core/component_registry.h"
#include "platform/widgets/button.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/platform_bar_space.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/text.h"
#include "platform/widgets/toggle.h"
#include "platform/widgets/ui_image.h"

namespace zo {

void RegisterWidgetComponents() {
    RegisterComponent<RectTransform>();
    RegisterComponent<Canvas>();
    RegisterComponent<UiImage>();
    RegisterComponent<Text>();
    RegisterComponent<Button>();
    RegisterComponent<Toggle>();
    RegisterComponent<Slider>();
    RegisterComponent<PlatformBarSpace>();
}

}  // namespace zo
