/*
 * Wraps a particle emitter as a component of a game object. Settings live twice, in the component,
 * where Reflect exposes them, and in the emitter, which simulates with its own copy, so code that
 * changes one has to bring the other along. Update feeds the emitter the object's position and the
 * chosen clock; Draw and the playback calls pass straight through.
 */
#include "platform/render/particle_system.h"

#include <array>

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace zo {

namespace {
// Listed in the order of the enum's values, as are the blend names below.
constexpr std::array<std::string_view, 2> kSpaces{"Local", "World"};
constexpr std::array<std::string_view, 2> kBlends{"Normal", "Additive"};
}  // namespace

ParticleSystem::ParticleSystem() : _emitter(_settings, WorldRandom_()) {}
// The copy gets a fresh emitter with no live particles, and a random source bound to itself rather
// than to `o`.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Renderer(o),
      playOnAwake(o.playOnAwake),
      unscaledTime(o.unscaledTime),
      _settings(o._settings),
      _emitter(o._settings, WorldRandom_()) {}

ParticleEmitter::RandomSource ParticleSystem::WorldRandom_() {
    // Particles draw random numbers from their world's effects generator, so a run replays by seed
    // and the particles of an effect take no numbers from the game's own sequence. Only a system
    // on an object emits, so the world is there whenever a number is drawn.
    return [this] { return world().effectsRandom().Value(); };
}
ParticleSystem& ParticleSystem::operator=(const ParticleSystem& o) {
    Renderer::operator=(o);
    playOnAwake = o.playOnAwake;
    unscaledTime = o.unscaledTime;
    _settings = o._settings;
    // Only the settings are handed over: assigning the whole emitter would bring along a random
    // source that captures `o`. Whether this emitter is currently emitting stays as it was.
    _emitter.MutableSettings() = _settings;
    _emitter.Clear();
    return *this;
}

void ParticleSystem::Reflect(FieldVisitor& v) {
    Renderer::Reflect(v);
    // Each range is shown to the visitor as one Vec2, x for min and y for max, and is written back
    // once the visitor may have changed it.
    Vec2 lifetime{_settings.startLifetime.min, _settings.startLifetime.max};
    Vec2 speed{_settings.startSpeed.min, _settings.startSpeed.max};
    Vec2 size{_settings.startSize.min, _settings.startSize.max};
    v.Field("playOnAwake", playOnAwake);
    v.Field("unscaledTime", unscaledTime);
    v.Field("duration", _settings.duration);
    v.Field("looping", _settings.looping);
    v.Field("startLifetime", lifetime);
    v.Field("startSpeed", speed);
    v.Field("startSize", size);
    v.Field("startColor", _settings.startColor);
    v.Field("endColor", _settings.endColor);
    v.Field("endSize", _settings.endSize);
    v.Field("rateOverTime", _settings.rateOverTime);
    v.Field("rateOverDistance", _settings.rateOverDistance);
    v.Field("burstCount", _settings.burstCount);
    v.Field("maxParticles", _settings.maxParticles);
    v.Field("gravity", _settings.gravity);
    v.Field("drag", _settings.drag);
    v.Field("shapeRadius", _settings.shapeRadius);
    v.Field("direction", _settings.directionDegrees);
    v.Field("spread", _settings.spreadDegrees);
    v.EnumField("simulationSpace", _settings.simulationSpace, kSpaces);
    v.EnumField("blend", _settings.blend, kBlends);
    _settings.startLifetime = {lifetime.x, lifetime.y};
    _settings.startSpeed = {speed.x, speed.y};
    _settings.startSize = {size.x, size.y};
    // The emitter's pool is sized when it is made; a loaded capacity needs a new one.
    if (_settings.maxParticles != _emitter.Capacity())
        _emitter = ParticleEmitter(_settings, WorldRandom_());
    else
        _emitter.MutableSettings() = _settings;
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    // Particles live in the plane, so the object's z is left out.
    const Vec3 p = gameObject().position();
    const TimeState& time = world().time();
    _emitter.Step(unscaledTime ? time.unscaledDeltaTime : time.deltaTime, {p.x, p.y});
}

void ParticleSystem::Draw(Draw2D& draw, const ViewTransform& view) const { _emitter.Draw(draw, view); }

std::optional<Rect> ParticleSystem::WorldBounds() const {
    // No bounds once emission has ended and the last particle has died.
    if (!_emitter.IsAlive()) return std::nullopt;
    const Vec3 p = gameObject().position();
    return Rect{p.x - 0.5f, p.y - 0.5f, 1.0f, 1.0f};
}

void ParticleSystem::Play() { _emitter.Play(); }
void ParticleSystem::Stop() { _emitter.Stop(); }
void ParticleSystem::Clear() { _emitter.Clear(); }
void ParticleSystem::Emit(std::int32_t count) { _emitter.Emit(count); }
void ParticleSystem::SetStartColor(Color c) {
    // Both copies change together; otherwise the next Reflect would push the old colour back into
    // the emitter.
    _settings.startColor = c;
    _emitter.SetStartColor(c);
}

}  // namespace zo
