/*
 * Plays keyframes as offsets from a base pose. OnEnable stores that pose once; Update then
 * advances and wraps the time, has Sample read the three channels, and writes base and offset
 * combined. Working from the base each frame keeps the pose from drifting.
 */
#include "platform/core/animation.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace zo {

void Animation::Reflect(FieldVisitor& v) {
    v.FloatList("Times", Times);
    v.Vec2List("Positions", Positions);
    v.FloatList("Rotations", Rotations);
    v.Vec2List("Scales", Scales);
    v.Field("Speed", Speed);
    v.Field("Offset", Offset);
}

void Animation::OnEnable() {
    // The pose is relative to where the object stands when the animation first runs (a spawned
    // enemy's formation place), and continues from there when re-enabled.
    if (_hasBase) return;
    _hasBase = true;
    _basePosition = gameObject().localPosition();
    _baseRotation = gameObject().transform().localRotation;
    _baseScale = gameObject().localScale();
    // Offset is read only here, so changing it later has no effect. It may exceed the loop length,
    // since Update wraps the time.
    _time = Offset;
}

namespace {
template <class T>
T SampleChannel(const std::vector<float>& times, const std::vector<T>& keys, float t, T fallback) {
    if (keys.empty()) return fallback;
    if (keys.size() == 1 || times.size() < 2) return keys.front();
    // If the lists differ in length, the surplus times or keys are ignored.
    const std::size_t n = std::min(times.size(), keys.size());
    if (t <= times[0]) return keys[0];
    for (std::size_t i = 1; i < n; ++i) {
        if (t <= times[i]) {
            const float span = times[i] - times[i - 1];
            // With keys 10 at 1 s and 20 at 3 s, t = 1.5 gives k = 0.25 and a value of 12.5.
            const float k = span > 0.0f ? (t - times[i - 1]) / span : 1.0f;
            return keys[i - 1] + (keys[i] - keys[i - 1]) * k;
        }
    }
    // A channel with fewer keys than times holds its last key for the rest of the loop.
    return keys[n - 1];
}
}  // namespace

void Animation::Sample(float t, Vec2& position, float& rotation, Vec2& scale) const {
    position = SampleChannel(Times, Positions, t, Vec2{});
    rotation = SampleChannel(Times, Rotations, t, 0.0f);
    scale = SampleChannel(Times, Scales, t, Vec2{1.0f, 1.0f});
}

void Animation::Update() {
    if (Times.empty()) return;
    const float length = Times.back();
    if (length <= 0.0f) return;
    _time = std::fmod(_time + world().time().deltaTime * Speed, length);
    // fmod keeps the sign, so a negative Speed can give a negative time: -0.25 in a 2 s loop
    // becomes 1.75.
    if (_time < 0.0f) _time += length;
    Vec2 p, s;
    float r;
    Sample(_time, p, r, s);
    GameObject& o = gameObject();
    // Empty channels are not written, which leaves those properties free for other code to change.
    if (!Positions.empty()) o.SetLocalPosition({_basePosition.x + p.x, _basePosition.y + p.y, _basePosition.z});
    if (!Rotations.empty()) o.transform().localRotation = _baseRotation + r;
    if (!Scales.empty()) o.SetLocalScale({_baseScale.x * s.x, _baseScale.y * s.y, _baseScale.z});
}

}  // namespace zo
