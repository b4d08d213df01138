// The toast of an unlocked achievement: slides down from the top to just under the band along the
// top of the screen, stays, slides back up.
#include <algorithm>
#include <cmath>

#include "platform/render/draw2d.h"
#include "platform/render/sprite_shape.h"
#include "platform/render/text_renderer.h"
#include "platform/services/local/services_overlays.h"

namespace zo {

namespace {
constexpr float kSlideSeconds = 0.35f;
/// Reference pixels from the top of the safe area that the toast leaves clear.
constexpr float kTopBand = 100.0f;
}  // namespace

// _age belongs to the front toast; those behind it wait and start from 0 once it is popped. Time
// beyond kSeconds is dropped, so one long frame removes at most one toast.
void AchievementToast::Step(float realSeconds) {
    // Keeps _age from growing while nothing is shown; otherwise the next toast would start partway
    // through its time.
    if (_waiting.empty()) return;
    _age += realSeconds;
    if (_age < kSeconds) return;
    _waiting.pop_front();
    _age = 0.0f;
}

void AchievementToast::Draw(const OverlayFrame& frame) {
    if (_waiting.empty()) return;
    const AchievementDefinition& a = _waiting.front();
    const float s = frame.scale;
    // In, then out: 0 hidden above the screen, 1 in place.
    const float in = std::clamp(_age / kSlideSeconds, 0.0f, 1.0f);
    const float out = std::clamp((kSeconds - _age) / kSlideSeconds, 0.0f, 1.0f);
    const float t = std::min(1.0f - (1.0f - in) * (1.0f - in), 1.0f - (1.0f - out) * (1.0f - out));
    const Rect safe = frame.safeArea;
    const float width = std::min(safe.width - 24 * s, 440 * s), height = 84 * s;
    // It comes to rest under the band a game keeps its totals in along the top of the screen (the
    // main screen's score and coins), so that it does not hide them just as they change.
    const float rest = safe.y + kTopBand * s;
    const Rect pill{safe.x + (safe.width - width) * 0.5f, rest - (1.0f - t) * (rest - safe.y + height + 40 * s), width,
                    height};
    const Rect target = frame.ToTarget(pill);
    frame.draw.FillRoundedRect({target.x - 2 * s, target.y - 2 * s, target.width + 4 * s, target.height + 4 * s},
                               height * 0.5f + 2 * s, Rgba8{255, 212, 94, 200});
    frame.draw.FillRoundedRect(target, height * 0.5f, Rgba8{14, 22, 52, 248});

    const Rect icon{target.x + 12 * s, target.y + 10 * s, 64 * s, 64 * s};
    if (const SpriteShape* sprite = _art.Icon(a.Icon))
        sprite->Draw(frame.draw, sprite->FitInto(icon), Rgba8{255, 255, 255, 255});
    else
        frame.draw.FillCircle({icon.x + icon.width * 0.5f, icon.y + icon.height * 0.5f}, 30 * s,
                              Rgba8{255, 212, 94, 255});

    TextStyle label;
    label.size = std::round(15 * s);
    label.weight = FontWeight::Bold;
    label.color = Color{1.0f, 0.83f, 0.37f, 1.0f};
    DrawOverlayText(frame, "Achievement unlocked", {pill.x + 90 * s, pill.y + 16 * s}, label);
    TextStyle name;
    name.size = std::round(22 * s);
    name.weight = FontWeight::Bold;
    name.outline = static_cast<std::int32_t>(std::round(1.0f * s));
    // A long name is cut to the pill rather than running out of it.
    frame.draw.SetClip(Rect{target.x, target.y, target.width - 24 * s, target.height});
    DrawOverlayText(frame, a.Name, {pill.x + 90 * s, pill.y + 40 * s}, name);
    frame.draw.SetClip(frame.field);
}

}  // namespace zo
