/*
 * Combines a graphic's authored colour with the run-time tint and opacity, which are not
 * reflected.
 */
#include "platform/widgets/graphic.h"

namespace zo {

void Graphic::Reflect(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("raycastTarget", raycastTarget);
}

Color Graphic::DrawnColor() const {
    return {color.r * _tint.r, color.g * _tint.g, color.b * _tint.b, color.a * _tint.a * _alpha};
}

}  // namespace zo
