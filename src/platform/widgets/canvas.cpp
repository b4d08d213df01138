/*
 * Works out how many screen pixels a canvas unit covers and which canvas governs an object, the
 * two facts that layout and drawing start from.
 */
#include "platform/widgets/canvas.h"

#include <cmath>

#include "platform/core/world.h"

namespace zo {

void Canvas::Reflect(FieldVisitor& v) {
    v.Field("referenceResolution", referenceResolution);
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
    v.Field("sortingOrder", sortingOrder);
}

float Canvas::ScaleFactor(const ScreenInfo& screen) const {
    if (screen.width <= 0 || screen.height <= 0 || !(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f))
        return 1.0f;
    const float byWidth = static_cast<float>(screen.width) / referenceResolution.x;
    const float byHeight = static_cast<float>(screen.height) / referenceResolution.y;
    const float match = Clamp01(matchWidthOrHeight);
    // The common cases without the logarithms, so that they are exact.
    if (byWidth == byHeight || match == 0.0f) return byWidth;
    if (match == 1.0f) return byHeight;
    // On a 1080 x 960 screen with the default reference, the ratios are 2 and 1; a match of 0.5
    // gives exp2(0.5), about 1.41.
    return std::exp2(Lerp(std::log2(byWidth), std::log2(byHeight), match));
}

Canvas* RootCanvasOf(const GameObject& object) {
    // Overwritten at every canvas on the way up, so the outermost one wins.
    Canvas* root = nullptr;
    for (const GameObject* o = &object; o; o = o->parent())
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

}  // namespace zo
