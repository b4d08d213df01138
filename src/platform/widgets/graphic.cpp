#include "platform/widgets/graphic.h"

namespace zo {

void Graphic::Reflect(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("raycastTarget", raycastTarget);
}

Color Graphic::DrawnColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * alpha_};
}

}  // namespace zo
