#include "audio/screen_shake.h"

#include <algorithm>
#include <cmath>

#include "platform/core/camera.h"
#include "platform/core/world.h"

namespace zo {

void ScreenShake::Reflect(FieldVisitor& v) {
    v.Field("HitStrength", HitStrength);
    v.Field("HitSeconds", HitSeconds);
    v.Field("DeathStrength", DeathStrength);
    v.Field("DeathSeconds", DeathSeconds);
}

void ScreenShake::Awake() { Instance = Ref<ScreenShake>(this); }

// With no time left Offset is zero, so Apply_ puts the picture back instead of leaving it
// displaced.
void ScreenShake::OnDestroy() {
    _left = 0.0f;
    Apply_();
}

// A death shake of 0.28 with half its time left counts as 0.14, so a hit of 0.07 is dropped.
void ScreenShake::Shake(float strength, float seconds) {
    // Written as negations so that NaN is refused too. A positive duration is also what lets
    // Offset divide by it.
    if (!(seconds > 0.0f) || !(strength > 0.0f)) return;
    // Keep whichever shake is stronger now.
    if (_left > 0.0f && strength < _strength * (_left / _duration)) return;
    _strength = strength;
    _duration = seconds;
    _left = seconds;
}

void ScreenShake::Hit() {
    if (ScreenShake* shake = Instance.get()) shake->Shake(shake->HitStrength, shake->HitSeconds);
}

void ScreenShake::Death() {
    if (ScreenShake* shake = Instance.get()) shake->Shake(shake->DeathStrength, shake->DeathSeconds);
}

Vec2 ScreenShake::Offset() const {
    if (_left <= 0.0f) return {0.0f, 0.0f};
    const float fade = _left / _duration;
    const float amount = _strength * fade * fade;
    // Two incommensurate wobbles per axis: irregular, but the same in every run (no random draws,
    // which would change the game's own sequence).
    // The camera's place decides what has left its view, so these are the game's own sines.
    const float x = DetSin(_time * 71.0f) * 0.6f + DetSin(_time * 43.0f + 1.3f) * 0.4f;
    const float y = DetCos(_time * 59.0f) * 0.6f + DetSin(_time * 37.0f + 0.4f) * 0.4f;
    return {x * amount, y * amount};
}

void ScreenShake::Update() {
    const float dt = world().time().unscaledDeltaTime;
    _time += dt;
    if (_left > 0.0f) _left = std::max(0.0f, _left - dt);
    Apply_();
}

void ScreenShake::Apply_() {
    if (Camera* camera = world().mainCamera()) camera->drawOffset = Offset();
}

}  // namespace zo
