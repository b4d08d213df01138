#pragma once
/// A looping keyframe animation of the local position, rotation and scale, relative to where the
/// object stood when the animation started. Templates use it to sway enemies in formation and to
/// spin coins. Keys are linear between `Times`; each channel is optional (empty list).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace zo {

class Animation : public Component {
    ZO_COMPONENT(Animation, Component)
public:
    /// Key times in seconds, ascending; the last is the loop length.
    std::vector<float> Times;
    /// Offsets of the local position at each key.
    std::vector<Vec2> Positions;
    /// Local rotation offsets in degrees at each key.
    std::vector<float> Rotations;
    /// Local scale factors (x, y) at each key.
    std::vector<Vec2> Scales;
    /// Playback speed (1 = as authored).
    float Speed = 1.0f;
    /// Seconds into the loop to start at, so ships of one formation need not move in lockstep.
    float Offset = 0.0f;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;
    /// The sampled pose at loop time t (exposed for tests).
    void Sample(float t, Vec2& position, float& rotation, Vec2& scale) const;

private:
    bool _hasBase = false;
    Vec3 _basePosition{};
    float _baseRotation = 0.0f;
    Vec3 _baseScale{};
    float _time = 0.0f;
};

}  // namespace zo
