#pragma once
/// Screen shake: the picture of the play field (not the world, nor the camera's conversions) jolts
/// for a moment when the player is hit or dies. It runs on real time, so the death shake plays out
/// while the game stands still behind the game-over card.
#include "platform/core/game_object.h"

namespace zo {

class ScreenShake : public Component {
    ZO_COMPONENT(ScreenShake, Component)
public:
    /// The shake of the scene created last.
    inline static Ref<ScreenShake> Instance;

    /// Shake of a hit on the player's ship: world units, seconds.
    float HitStrength = 0.07f;
    float HitSeconds = 0.18f;
    /// Shake of the player's death.
    float DeathStrength = 0.28f;
    float DeathSeconds = 0.7f;

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    /// Starts a shake of `strength` world units that dies away over `seconds` of real time; a
    /// weaker shake does not cut a stronger one short.
    void Shake(float strength, float seconds);
    /// The shakes the game asks for, through Instance; nothing without one.
    static void Hit();
    static void Death();

    /// The offset the picture is drawn with now, world units.
    Vec2 Offset() const;

private:
    void Apply_();

    float _strength = 0.0f;
    float _duration = 0.0f;
    float _left = 0.0f;
    float _time = 0.0f;
};

}  // namespace zo
