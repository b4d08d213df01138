#pragma once
/// A particle emitter component: bursts (explosions) and trails (a bullet's "particles" child).
/// Particles run on game time, so they freeze while the game is paused.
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
    const ParticleEmitter& emitter() const { return _emitter; }

private:
    /// The random numbers of this system's emitter: its world's generator.
    ParticleEmitter::RandomSource WorldRandom_();

    ParticleEmitterSettings _settings;
    ParticleEmitter _emitter;
};

}  // namespace zo
