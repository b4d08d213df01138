#pragma once
/// A particle system's simulation and drawing: bursts (explosions) and continuous trails, with
/// particles that move, slow down, fall, fade and shrink, drawn as soft glowing dots.
///
/// Fixed capacity: the particle pool is allocated once, when the emitter is made; emission beyond
/// it is dropped. Random numbers come from the caller, so a run stays reproducible by its seed.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/draw2d.h"
#include "platform/render/view_transform.h"

namespace zo {

/// A closed range [min, max]; each new particle picks a value uniformly within it.
struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;
    constexpr float At(float t) const { return min + (max - min) * t; }
};

/// Where live particles are kept: moving with the emitter (Local) or left behind where they were
/// emitted (World, for trails and explosions that stay put).
enum class SimulationSpace : std::uint8_t { Local, World };

/// The authored values of an emitter. Lengths in world units, times in seconds, angles in degrees.
struct ParticleEmitterSettings {
    float duration = 1.0f;  ///< length of one emission cycle
    bool looping = false;   ///< start a new cycle (and burst) when one ends
    FloatRange startLifetime{0.4f, 0.8f};
    FloatRange startSpeed{1.0f, 3.0f};
    FloatRange startSize{0.08f, 0.16f};  ///< diameter
    Color startColor = Color::White();
    /// Multiplies the start colour at the end of a particle's life (alpha 0: fades out).
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float endSize = 0.2f;             ///< size at the end of life, as a fraction of the start size
    float rateOverTime = 0.0f;        ///< particles per second while emitting
    float rateOverDistance = 0.0f;    ///< particles per world unit the emitter moves while emitting
    std::int32_t burstCount = 0;      ///< particles emitted at once when a cycle starts
    std::int32_t maxParticles = 256;  ///< pool capacity
    Vec2 gravity{0.0f, 0.0f};         ///< acceleration, world units / s²
    float drag = 0.0f;                ///< fraction of speed lost per second (0: none)
    float shapeRadius = 0.0f;         ///< particles start within this distance of the emitter
    float directionDegrees = 90.0f;   ///< centre of the start directions (90: up)
    float spreadDegrees = 360.0f;     ///< width of the cone of start directions (360: all around)
    SimulationSpace simulationSpace = SimulationSpace::World;
    BlendMode blend = BlendMode::Additive;
    DotStyle look = DotStyle::Glow;
};

/// One live particle. Position is in world units (World space) or relative to the emitter (Local).
struct Particle {
    Vec2 position;
    Vec2 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.1f;
};

class ParticleEmitter {
public:
    /// Uniform random numbers in [0, 1].
    using RandomSource = std::function<float()>;

    ParticleEmitter(const ParticleEmitterSettings& settings, RandomSource random);

    const ParticleEmitterSettings& Settings() const { return _settings; }
    /// Changes authored values; a new `maxParticles` takes effect only on a new emitter.
    ParticleEmitterSettings& MutableSettings() { return _settings; }
    void SetStartColor(Color c) { _settings.startColor = c; }

    /// Starts emitting from the beginning of a cycle; the cycle's burst comes out on the next Step.
    /// Does nothing while already emitting.
    void Play();
    /// Stops emitting; live particles go on until their lifetime ends.
    void Stop();
    /// Removes every live particle at once (emission state unchanged).
    void Clear();
    /// Emits `count` particles now at the emitter's last known position.
    void Emit(std::int32_t count);

    /// Advances by `dt` seconds with the emitter now at `emitterWorldPosition`: ages and moves the
    /// particles, removes the dead, and emits along the path from the previous position.
    void Step(float dt, Vec2 emitterWorldPosition);

    /// Draws every live particle, fading and shrinking with age.
    void Draw(Draw2D& draw, const ViewTransform& view) const;

    bool IsEmitting() const { return _emitting; }
    /// Emitting, or particles still alive.
    bool IsAlive() const { return _emitting || !_particles.empty(); }
    std::int32_t ParticleCount() const { return static_cast<std::int32_t>(_particles.size()); }
    std::int32_t Capacity() const { return _capacity; }
    std::span<const Particle> Particles() const { return _particles; }
    Vec2 Position() const { return _position; }

private:
    void Spawn(Vec2 emitterPosition, float age);

    ParticleEmitterSettings _settings;
    RandomSource _random;
    std::vector<Particle> _particles;
    std::int32_t _capacity;
    Vec2 _position;
    bool _hasPosition = false;
    bool _emitting = false;
    bool _burstPending = false;
    float _cycleTime = 0.0f;
    float _timeCarry = 0.0f;      // fractional particles owed by rateOverTime
    float _distanceCarry = 0.0f;  // fractional particles owed by rateOverDistance
};

}  // namespace zo
