/*
 * Simulates a packed pool of particles and draws them as dots. Step ages and moves the particles
 * already alive, then emits new ones through Spawn, so newcomers are not advanced twice. Fractions
 * of a particle owed by the two emission rates are carried from step to step, which keeps the
 * average rate independent of the frame length. Draw changes nothing and derives size and colour
 * from each particle's age.
 */
#include "platform/render/particle_emitter.h"

#include <algorithm>
#include <cmath>

namespace zo {

ParticleEmitter::ParticleEmitter(const ParticleEmitterSettings& settings, RandomSource random)
    : _settings(settings), _random(std::move(random)), _capacity(std::max(settings.maxParticles, 0)) {
    _particles.reserve(static_cast<std::size_t>(_capacity));
}

void ParticleEmitter::Play() {
    // Returning here keeps a repeated call from restarting the cycle and firing its burst again.
    if (_emitting) return;
    _emitting = true;
    _burstPending = true;
    _cycleTime = 0.0f;
    _timeCarry = 0.0f;
    _distanceCarry = 0.0f;
}

void ParticleEmitter::Stop() {
    _emitting = false;
    _burstPending = false;
}

void ParticleEmitter::Clear() { _particles.clear(); }

void ParticleEmitter::Emit(std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) Spawn(_position, 0.0f);
}

void ParticleEmitter::Spawn(Vec2 emitterPosition, float age) {
    // Checked before any random number is drawn, so a dropped particle uses none; the vector also
    // never outgrows its reserved storage.
    if (_particles.size() >= static_cast<std::size_t>(_capacity)) return;
    // Direction 90 with spread 60 gives angles from 60 to 120 degrees. The order of the draws from
    // here on decides what a seeded run looks like.
    const float angle = (_settings.directionDegrees + (_random() - 0.5f) * _settings.spreadDegrees) * kDegToRad;
    const float speed = _settings.startSpeed.At(_random());
    Particle p;
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    if (_settings.shapeRadius > 0.0f) {
        // Uniform over the disc: the square root keeps the centre from crowding.
        const float a = _random() * 2.0f * kPi, r = std::sqrt(_random()) * _settings.shapeRadius;
        p.position = {std::cos(a) * r, std::sin(a) * r};
    }
    if (_settings.simulationSpace == SimulationSpace::World) p.position += emitterPosition;
    // The floor keeps the division by lifetime in Draw away from zero.
    p.lifetime = std::max(_settings.startLifetime.At(_random()), 1e-4f);
    p.size = std::max(_settings.startSize.At(_random()), 0.0f);
    // A particle born part-way through the step has already lived and moved for the rest of it.
    p.age = age;
    // A straight-line move: gravity and drag act only from the next Step on.
    p.position += p.velocity * age;
    if (p.age < p.lifetime) _particles.push_back(p);
}

void ParticleEmitter::Step(float dt, Vec2 emitterWorldPosition) {
    // The first Step adopts the given position, so no distance emission is owed for a jump from
    // the origin.
    if (!_hasPosition) {
        _position = emitterWorldPosition;
        _hasPosition = true;
    }
    dt = std::max(dt, 0.0f);
    const Vec2 from = _position;

    const Vec2 gravityStep = _settings.gravity * dt;
    // Exponential decay composes across steps: two steps of dt/2 damp as much as one of dt. With
    // drag 1 and dt 0.5 the factor is about 0.61.
    const float damping = _settings.drag > 0.0f ? std::exp(-_settings.drag * dt) : 1.0f;
    for (std::size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // Swap-remove: order does not matter for additive glow, and the pool stays packed.
            p = _particles.back();
            _particles.pop_back();
            // The index stays put, because the particle moved into this slot has not been advanced
            // yet.
            continue;
        }
        p.velocity = (p.velocity + gravityStep) * damping;
        p.position += p.velocity * dt;
        ++i;
    }

    _position = emitterWorldPosition;
    if (!_emitting) return;
    if (_burstPending) {
        _burstPending = false;
        for (std::int32_t i = 0; i < _settings.burstCount; ++i) Spawn(_position, 0.0f);
    }
    const float duration = std::max(_settings.duration, 1e-3f);
    // A one-shot emitter is paid only up to its end: at 0.99 of a 1 second cycle, a step of 0.016
    // counts as 0.01.
    const float emitTime = _settings.looping ? dt : std::min(dt, duration - _cycleTime);
    const float moved = Vec2::Distance(from, _position);
    _timeCarry += _settings.rateOverTime * emitTime;
    _distanceCarry += _settings.rateOverDistance * moved;
    const auto count =
        static_cast<std::int32_t>(std::floor(_timeCarry)) + static_cast<std::int32_t>(std::floor(_distanceCarry));
    // At 10 per second and steps of 0.016 each adds 0.16; the seventh reaches 1.12, emits one and
    // keeps 0.12.
    _timeCarry -= std::floor(_timeCarry);
    _distanceCarry -= std::floor(_distanceCarry);
    // Spread the step's particles along the path, so a fast emitter leaves an unbroken trail.
    for (std::int32_t k = 0; k < count; ++k) {
        // With count 4, f runs 0.25, 0.5, 0.75, 1: the first is born a quarter of the way along,
        // aged 0.75 dt, the last at the end, aged 0.
        const float f = (static_cast<float>(k) + 1.0f) / static_cast<float>(count);
        Spawn(from + (_position - from) * f, (1.0f - f) * dt);
    }

    _cycleTime += dt;
    if (_cycleTime >= duration) {
        if (_settings.looping) {
            // The overshoot carries into the new cycle. A step spanning several cycles still
            // queues a single burst.
            _cycleTime = std::fmod(_cycleTime, duration);
            _burstPending = true;
        } else {
            _emitting = false;
        }
    }
}

void ParticleEmitter::Draw(Draw2D& draw, const ViewTransform& view) const {
    if (_particles.empty()) return;
    const Color s = _settings.startColor, e = _settings.endColor;
    const Rgba8 start = ToRgba8(s);
    const Rgba8 end = ToRgba8({s.r * e.r, s.g * e.g, s.b * e.b, s.a * e.a});
    const bool local = _settings.simulationSpace == SimulationSpace::Local;
    // Additive particles fade along a pre-coloured ramp: much cheaper than tinting every dot.
    const DotRamp* ramp = _settings.blend == BlendMode::Additive ? draw.Ramp(_settings.look, start, end) : nullptr;
    for (const Particle& p : _particles) {
        const float t = p.age / p.lifetime;
        // With endSize 0.2, a particle halfway through its life has 0.6 of its start size.
        const float size = p.size * (1.0f + (_settings.endSize - 1.0f) * t);
        const Vec2 at = view.WorldToPixel(local ? _position + p.position : p.position);
        if (ramp)
            draw.DrawDot(at, size * view.pixelsPerUnit, *ramp, t);
        else
            draw.DrawDot(at, size * view.pixelsPerUnit, Mix(start, end, t), _settings.look, _settings.blend);
    }
}

}  // namespace zo
