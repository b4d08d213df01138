#pragma once
/// A particle emitter component: bursts (explosions) and trails (a bullet's "particles" child).
/// Particles run on game time, so they freeze while the game is paused, unless `unscaledTime` is
/// set (an explosion that must play out while the game stands still).
#include <optional>

#include "platform/core/renderer.h"
#include "platform/render/particle_emitter.h"

namespace zo {

class ParticleSystem : public Renderer {
    ZO_COMPONENT(ParticleSystem, Renderer)
public:
    ParticleSystem();
    ParticleSystem(const ParticleSystem& o);
    ParticleSystem& operator=(const ParticleSystem& o);

    /// Starts emitting when the object wakes.
    bool playOnAwake = true;
    /// Runs on real time, so it goes on while the time scale is 0.
    bool unscaledTime = false;

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void Draw(Draw2D& draw, const ViewTransform& view) const override;
    std::optional<Rect> WorldBounds() const override;

    void Play();
    /// Stops emitting; live particles fade out as they would.
    void Stop();
    void Clear();
    void Emit(std::int32_t count);
    bool isPlaying() const { return _emitter.IsEmitting(); }
    bool isAlive() const { return _emitter.IsAlive(); }
    Color startColor() const { return _settings.startColor; }
    void SetStartColor(Color c);
    ParticleEmitterSettings& settings() { return _settings; }
    /// Hands changes made through settings() to the running emitter (a new maxParticles excepted).
    void ApplySettings() { _emitter.MutableSettings() = _settings; }
    const ParticleEmitter& emitter() const { return _emitter; }

private:
    /// The random numbers of this system's emitter: its world's generator.
    ParticleEmitter::RandomSource WorldRandom_();

    ParticleEmitterSettings _settings;
    ParticleEmitter _emitter;
};

}  // namespace zo
