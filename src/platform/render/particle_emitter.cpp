#include "platform/render/particle_emitter.h"

#include <algorithm>
#include <cmath>

namespace zo {

ParticleEmitter::ParticleEmitter(const ParticleEmitterSettings& settings, RandomSource random)
    : settings_(settings), random_(std::move(random)), capacity_(std::max(settings.maxParticles, 0)) {
    particles_.reserve(static_cast<std::size_t>(capacity_));
}

void ParticleEmitter::Play() {
    if (emitting_) return;
    emitting_ = true;
    burstPending_ = true;
    cycleTime_ = 0.0f;
    timeCarry_ = 0.0f;
    distanceCarry_ = 0.0f;
}

void ParticleEmitter::Stop() {
    emitting_ = false;
    burstPending_ = false;
}

void ParticleEmitter::Clear() { particles_.clear(); }

void ParticleEmitter::Emit(std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) Spawn(position_, 0.0f);
}

void ParticleEmitter::Spawn(Vec2 emitterPosition, float age) {
    if (particles_.size() >= static_cast<std::size_t>(capacity_)) return;
    const float angle = (settings_.directionDegrees + (random_() - 0.5f) * settings_.spreadDegrees) * kDegToRad;
    const float speed = settings_.startSpeed.At(random_());
    Particle p;
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    if (settings_.shapeRadius > 0.0f) {
        // Uniform over the disc: the square root keeps the centre from crowding.
        const float a = random_() * 2.0f * kPi, r = std::sqrt(random_()) * settings_.shapeRadius;
        p.position = {std::cos(a) * r, std::sin(a) * r};
    }
    if (settings_.simulationSpace == SimulationSpace::World) p.position += emitterPosition;
    p.lifetime = std::max(settings_.startLifetime.At(random_()), 1e-4f);
    p.size = std::max(settings_.startSize.At(random_()), 0.0f);
    // A particle born part-way through the step has already lived and moved for the rest of it.
    p.age = age;
    p.position += p.velocity * age;
    if (p.age < p.lifetime) particles_.push_back(p);
}

void ParticleEmitter::Step(float dt, Vec2 emitterWorldPosition) {
    if (!hasPosition_) {
        position_ = emitterWorldPosition;
        hasPosition_ = true;
    }
    dt = std::max(dt, 0.0f);
    const Vec2 from = position_;

    const Vec2 gravityStep = settings_.gravity * dt;
    const float damping = settings_.drag > 0.0f ? std::exp(-settings_.drag * dt) : 1.0f;
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // Swap-remove: order does not matter for additive glow, and the pool stays packed.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + gravityStep) * damping;
        p.position += p.velocity * dt;
        ++i;
    }

    position_ = emitterWorldPosition;
    if (!emitting_) return;
    if (burstPending_) {
        burstPending_ = false;
        for (std::int32_t i = 0; i < settings_.burstCount; ++i) Spawn(position_, 0.0f);
    }
    const float duration = std::max(settings_.duration, 1e-3f);
    const float emitTime = settings_.looping ? dt : std::min(dt, duration - cycleTime_);
    const float moved = Vec2::Distance(from, position_);
    timeCarry_ += settings_.rateOverTime * emitTime;
    distanceCarry_ += settings_.rateOverDistance * moved;
    const auto count =
        static_cast<std::int32_t>(std::floor(timeCarry_)) + static_cast<std::int32_t>(std::floor(distanceCarry_));
    timeCarry_ -= std::floor(timeCarry_);
    distanceCarry_ -= std::floor(distanceCarry_);
    // Spread the step's particles along the path, so a fast emitter leaves an unbroken trail.
    for (std::int32_t k = 0; k < count; ++k) {
        const float f = (static_cast<float>(k) + 1.0f) / static_cast<float>(count);
        Spawn(from + (position_ - from) * f, (1.0f - f) * dt);
    }

    cycleTime_ += dt;
    if (cycleTime_ >= duration) {
        if (settings_.looping) {
            cycleTime_ = std::fmod(cycleTime_, duration);
            burstPending_ = true;
        } else {
            emitting_ = false;
        }
    }
}

void ParticleEmitter::Draw(Draw2D& draw, const ViewTransform& view) const {
    if (particles_.empty()) return;
    const Color s = settings_.startColor, e = settings_.endColor;
    const Rgba8 start = ToRgba8(s);
    const Rgba8 end = ToRgba8({s.r * e.r, s.g * e.g, s.b * e.b, s.a * e.a});
    const bool local = settings_.simulationSpace == SimulationSpace::Local;
    // Additive particles fade along a pre-coloured ramp: much cheaper than tinting every dot.
    const DotRamp* ramp = settings_.blend == BlendMode::Additive ? draw.Ramp(settings_.look, start, end) : nullptr;
    for (const Particle& p : particles_) {
        const float t = p.age / p.lifetime;
        const float size = p.size * (1.0f + (settings_.endSize - 1.0f) * t);
        const Vec2 at = view.WorldToPixel(local ? position_ + p.position : p.position);
        if (ramp)
            draw.DrawDot(at, size * view.pixelsPerUnit, *ramp, t);
        else
            draw.DrawDot(at, size * view.pixelsPerUnit, Mix(start, end, t), settings_.look, settings_.blend);
    }
}

}  // namespace zo
