#pragma once
// The endless scene as the program runs it headless, without drawing or drawn offscreen as the
// program draws it headless (software renderer, 540 × 960): the program's runtime (every
// component type, the game's collision layers, the input facility, the offline game-services
// client) with the autopilot flying and the records in a temporary data folder. On top, what the game benchmark needs:
// a wave to start from, the player's guns at their maximum level, ships that take no damage, stress bullets on a layer
// of their own, and the ships' colliders recorded frame by frame for the baselines.
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/game_runtime.h"
#include "combat/bullet.h"
#include "combat/enemy.h"
#include "combat/gun.h"
#include "combat/player.h"
#include "contact_scene.h"
#include "gameplay/autopilot.h"
#include "gameplay/endless_enemy_spawner.h"
#include "gameplay/game_controller.h"
#include "moving_ship_baselines.h"
#include "platform/core/camera.h"
#include "platform/core/log.h"
#include "platform/core/rigidbody.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/physics_system.h"
#include "platform/render/sprite_renderer.h"
#include "progress/ship_info.h"
#include "services/game_manager.h"

namespace zo::bench {

/// A stress bullet: a game Bullet (its per-frame step runs; it is given no speed of its own) moved
/// by its body's velocity and turned back at the field's edges exactly as the baselines' bullets
/// are, so that all of them fly the very same paths. It belongs to neither side: ships let it
/// through, and it counts the contacts it gets.
class StressBullet : public Bullet {
    ZO_COMPONENT(StressBullet, Bullet)
public:
    inline static ContactField Field;
    inline static std::int64_t Hits = 0;

    void Update() override {
        Bullet::Update();
        GameObject& self = gameObject();
        auto* body = self.GetComponent<Rigidbody2D>();
        const Vec3 p = self.position();
        BounceOffField(Field, p.x, p.y, body->velocity.x, body->velocity.y);
    }
    void OnTriggerEnter2D(GameObject&) override { ++Hits; }
};

/// Silences the log: the game's information lines would fill the benchmark's table.
class NullLogSink : public LogSink {
public:
    NullLogSink() {
        Log::AddSink(this);
        Log::SetConsole(false);
    }
    ~NullLogSink() override {
        Log::SetConsole(true);
        Log::RemoveSink(this);
    }
    void Write(LogLevel, std::string_view) override {}
};

/// CPU time of this thread in milliseconds: steadier than the wall clock on a busy machine.
inline double ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

/// The world's physics, timed (the phase a physics engine would take over: bodies moved,
/// colliders placed, contacts found and delivered), which also notes where every ship's collider
/// was tested.
class ShipRecordingPhysics : public PhysicsSystem {
public:
    using PhysicsSystem::PhysicsSystem;
    void Run(World& world) override {
        const double start = ThreadMilliseconds();
        PhysicsSystem::Run(world);
        _phaseMs += ThreadMilliseconds() - start;
        ++_phases;
        if (!_recording) return;
        const std::size_t before = _circles.size();
        auto note = [&](Component* c) {
            const GameObject& o = c->gameObject();
            const auto* circle = o.GetComponent<CircleCollider2D>();
            if (!circle) return;
            const Vec3 p = o.position();
            const Vec3 s = o.lossyScale();
            const Vec2 offset = Rotate({circle->offset.x * s.x, circle->offset.y * s.y}, o.rotation());
            _circles.push_back(
                {{p.x + offset.x, p.y + offset.y}, circle->radius * std::max(std::abs(s.x), std::abs(s.y))});
        };
        world.ForEachOfType(Enemy::StaticType(), note);
        world.ForEachOfType(Player::StaticType(), note);
        _counts.push_back(_circles.size() - before);
    }
    /// Starts keeping the ships of every frame, with room made now for `frames` frames (so that
    /// the frames measured allocate nothing for it).
    void Record(std::size_t frames) {
        _recording = true;
        _circles.clear();
        _counts.clear();
        _circles.reserve(frames * 64);
        _counts.reserve(frames);
    }
    /// The ships of every frame recorded, in the order the frames ran.
    std::vector<std::vector<ShipCircle>> Frames() const {
        std::vector<std::vector<ShipCircle>> frames;
        std::size_t at = 0;
        for (const std::size_t n : _counts) {
            frames.emplace_back(_circles.begin() + static_cast<std::ptrdiff_t>(at),
                                _circles.begin() + static_cast<std::ptrdiff_t>(at + n));
            at += n;
        }
        return frames;
    }

    /// Mean milliseconds of the phase since the last call.
    double TakeMeanPhaseMs() {
        const double mean = _phases ? _phaseMs / static_cast<double>(_phases) : 0.0;
        _phaseMs = 0.0;
        _phases = 0;
        return mean;
    }

private:
    double _phaseMs = 0.0;
    std::int64_t _phases = 0;
    bool _recording = false;
    std::vector<ShipCircle> _circles;
    std::vector<std::size_t> _counts;
};

class EndlessBenchScene {
public:
    /// The endless scene with the ship `shipId`, whose first wave will be `firstWave`; `drawn`:
    /// every frame is drawn offscreen, as the program does headless.
    EndlessBenchScene(const std::string& shipId, std::int32_t firstWave, bool drawn = false)
        : _dataDir(std::filesystem::temp_directory_path() / ("zo_game_bench_" + std::to_string(getpid()))),
          _runtime(RuntimeOptions_(_dataDir, drawn)),
          _world(_runtime.world()),
          _recorder(static_cast<ShipRecordingPhysics&>(_runtime.physics())),
          _autopilot(_world) {
        // One more layer: stress bullets meet the ships of both sides and nothing else.
        std::vector<std::string> layers = _world.layerNames();
        layers.push_back("StressBullet");
        _recorder.SetLayers(layers, {{"StressBullet", "Player"}, {"StressBullet", "Enemy"}});
        _stressLayer = _world.LayerIndex("StressBullet");
        _runtime.input().SetSource(&_autopilot);
        GameManager::Instance().SetSelectedShip(_world.assets().Get<ShipInfo>(_world, shipId));
        _runtime.Start("endless_scene");
        // The wave check runs on the first frame and starts the wave after the counter.
        GameController::Instance->Waves = firstWave - 1;
    }
    ~EndlessBenchScene() {
        std::error_code ec;
        std::filesystem::remove_all(_dataDir, ec);
    }
    EndlessBenchScene(const EndlessBenchScene&) = delete;
    EndlessBenchScene& operator=(const EndlessBenchScene&) = delete;

    World& world() { return _world; }
    ShipRecordingPhysics& recorder() { return _recorder; }

    /// One frame of the program's loop.
    void Frame() { _runtime.Frame(); }
    /// The benchmark's own care between frames (not part of the game's frame): the player's
    /// ship takes no damage, so that the game never ends; guns and enemies as asked.
    void Tend() {
        if (_maxGuns) RaiseGuns_();
        if (_immuneEnemies)
            _world.ForEachOfType(Enemy::StaticType(), [](Component* c) { static_cast<Enemy*>(c)->Inmune = true; });
        if (Player* player = _world.FindObjectOfType<Player>()) player->Inmune = true;
    }
    /// Keeps every gun of the player's ship at its maximum level.
    void KeepGunsAtMaximum() { _maxGuns = true; }
    /// Enemies (also those yet to come) take no damage while `immune`; the player never does.
    void SetEnemiesImmune(bool immune) {
        _immuneEnemies = immune;
        if (!immune)
            _world.ForEachOfType(Enemy::StaticType(), [](Component* c) { static_cast<Enemy*>(c)->Inmune = false; });
    }

    std::int32_t Wave() const { return GameController::Instance ? GameController::Instance->Waves : 0; }
    /// Makes `wave` the wave that starts next.
    void SetNextWave(std::int32_t wave) { GameController::Instance->Waves = wave - 1; }
    bool Spawning() const { return EndlessEnemySpawner::Instance && EndlessEnemySpawner::Instance->IsSpawning(); }
    std::int32_t Count(const TypeInfo& type) const {
        std::int32_t n = 0;
        _world.ForEachOfType(type, [&](Component*) { ++n; });
        return n;
    }

    /// The field stress bullets fly in: the camera's view, drawn in by a margin so that no bullet
    /// ever leaves it (a bullet leaving the view explodes).
    ContactField StressField() const {
        const Rect view = _world.mainCamera()->WorldViewRect();
        constexpr float kInset = 0.3f;
        return {view.x + kInset, view.x + view.width - kInset, view.y + kInset, view.y + view.height - kInset};
    }

    /// Adds `count` stress bullets spread over the field at 3 to 9 units a second.
    void AddStressBullets(std::int32_t count, std::uint32_t seed = 7) {
        const ContactField field = StressField();
        StressBullet::Field = field;
        GameObject& stencil = StressTemplate_();
        std::mt19937 rng(seed);
        auto uniform = [&rng](float lo, float hi) {
            return lo + (hi - lo) * static_cast<float>(rng() >> 8) * (1.0f / 16777216.0f);
        };
        for (std::int32_t i = 0; i < count; ++i) {
            const float speed = uniform(3.0f, 9.0f), heading = uniform(0.0f, 2.0f * kPi);
            GameObject& b = _world.Instantiate(
                stencil, {uniform(field.minX, field.maxX), uniform(field.minY, field.maxY), 0.0f}, 0.0f);
            b.GetComponent<Rigidbody2D>()->velocity = {speed * std::cos(heading), speed * std::sin(heading)};
        }
    }

    /// The stress bullets as they are now (positions and velocities), for the baselines.
    MovingShipScene StressScene() const {
        MovingShipScene scene;
        scene.field = StressField();
        scene.bulletRadius = kStressRadius;
        scene.dt = kFrameSeconds;
        _world.ForEachOfType(StressBullet::StaticType(), [&](Component* c) {
            const GameObject& o = c->gameObject();
            const Vec3 p = o.position();
            const Vec2 v = o.GetComponent<Rigidbody2D>()->velocity;
            scene.bullets.x.push_back(p.x);
            scene.bullets.y.push_back(p.y);
            scene.bullets.vx.push_back(v.x);
            scene.bullets.vy.push_back(v.y);
        });
        return scene;
    }

private:
    static constexpr float kStressRadius = 0.065f;  // an enemy bullet's

    static GameRuntimeOptions RuntimeOptions_(const std::filesystem::path& dataDir, bool drawn) {
        GameRuntimeOptions options;
        if (drawn) options.drawing = DrawingOptions{};
        options.assetsDir = ZO_ASSETS_DIR;
        options.dataDir = dataDir;
        options.physics = [](World& world) { return std::make_unique<ShipRecordingPhysics>(world); };
        options.platforms = OfflinePlatforms();
        return options;
    }

    void RaiseGuns_() {
        Player* player = _world.FindObjectOfType<Player>();
        if (!player) return;
        const GameObject* ship = &player->gameObject();
        _world.ForEachOfType(Gun::StaticType(), [&](Component* c) {
            auto* gun = static_cast<Gun*>(c);
            for (const GameObject* o = gun->gameObject().parent(); o; o = o->parent())
                if (o == ship) gun->Level = gun->MaxLevel;
        });
    }

    GameObject& StressTemplate_() {
        if (_stressTemplate) return *_stressTemplate;
        GameObject& t = _world.CreateTemplate("stress_bullet");
        t.SetTag("StressBullet");
        t.SetLayer(_stressLayer);
        std::string error;
        auto& sprite = t.AddComponent<SpriteRenderer>();
        sprite.sprite = std::static_pointer_cast<const SpriteShape>(
            _world.assets().Get(_world, SpriteAssetType(), "enemy_bullet", error));
        t.AddComponent<Rigidbody2D>();
        t.AddComponent<CircleCollider2D>().radius = kStressRadius;
        t.AddComponent<StressBullet>().Speed = 0.0f;
        _stressTemplate = &t;
        return t;
    }

    std::filesystem::path _dataDir;
    NullLogSink _quiet;
    GameRuntime _runtime;
    World& _world;
    ShipRecordingPhysics& _recorder;
    Autopilot _autopilot;
    std::int32_t _stressLayer = 0;
    GameObject* _stressTemplate = nullptr;
    bool _maxGuns = false;
    bool _immuneEnemies = false;
};

}  // namespace zo::bench
