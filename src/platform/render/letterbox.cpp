#include "platform/render/letterbox.h"

#include <algorithm>
#include <cmath>

namespace zo {

Letterbox Letterbox::Fit(std::int32_t windowWidth, std::int32_t windowHeight, std::int32_t aspectWidth,
                         std::int32_t aspectHeight) {
    Letterbox box;
    if (windowWidth <= 0 || windowHeight <= 0 || aspectWidth <= 0 || aspectHeight <= 0) return box;
    // Compare the two shapes in 64 bits: window sizes times aspect terms can pass 2^31.
    const std::int64_t widthByAspect = static_cast<std::int64_t>(windowWidth) * aspectHeight;
    const std::int64_t heightByAspect = static_cast<std::int64_t>(windowHeight) * aspectWidth;
    std::int32_t width = windowWidth, height = windowHeight;
    if (widthByAspect > heightByAspect) {
        // Wider than the play field: full height, bars left and right.
        width = static_cast<std::int32_t>(std::lround(static_cast<double>(windowHeight) * aspectWidth / aspectHeight));
    } else if (widthByAspect < heightByAspect) {
        // Taller: full width, bars above and below.
        height = static_cast<std::int32_t>(std::lround(static_cast<double>(windowWidth) * aspectHeight / aspectWidth));
    }
    width = std::clamp(width, 1, windowWidth);
    height = std::clamp(height, 1, windowHeight);
    box.viewport = {static_cast<float>((windowWidth - width) / 2), static_cast<float>((windowHeight - height) / 2),
                    static_cast<float>(width), static_cast<float>(height)};
    return box;
}

}  // namespace zo
