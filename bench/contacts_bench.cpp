// Trigger contacts of 30 ships and N bullets (600, 2,000, 10,000), bullets moving every step:
//   ContactWorld  - the engine's contact module: move the bullets, hand it their transforms, step;
//   Box2DWorld    - every bullet a layer-filtered sensor body in a b2World (what a straight port does);
//   GridFloor     - bare arrays and a uniform grid of the ships (the practical floor).
// Each runs the same scene for the same number of steps; the hit counts (contacts begun) must agree.
// Reported: time per step, heap allocations per step (malloc and its kin) and the hits; a summary with the
// ratios follows the table, and the program fails when the hit counts disagree.
// Links: zo_platform (zo_physics), Box2D.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "box2d_sensor_world.h"
#include "contact_scene.h"
#include "grid_contact_floor.h"
#include "platform/physics/contact_world.h"

namespace zo::bench {
namespace {

constexpr std::int32_t kShipLayer = 0;
constexpr std::int32_t kBulletLayer = 1;
constexpr std::int64_t kWarmUpSteps = 60;
constexpr std::int64_t kMeasuredSteps = 240;

/// The scene in a ContactWorld: ships on one layer, bullets on a layer that meets only ships.
class ContactWorldRun {
public:
    explicit ContactWorldRun(const ContactScene& scene) : _field(scene.field), _dt(scene.dt), _bullets(scene.bullets) {
        _world.SetLayerName(kShipLayer, "Ship");
        _world.SetLayerName(kBulletLayer, "Bullet");
        _world.SetLayersMeet(kShipLayer, kBulletLayer, true);
        std::uint64_t user = 1;
        for (const ShipBox& ship : scene.ships) {
            ColliderDef def;
            def.shape = BoxShape{{}, ship.halfSize * 2.0f};
            def.layer = kShipLayer;
            def.transform.position = ship.center;
            def.owner = def.userValue = user++;
            _world.AddCollider(def);
        }
        for (std::size_t i = 0; i < _bullets.Size(); ++i) {
            ColliderDef def;
            def.shape = CircleShape{{}, scene.bulletRadius};
            def.layer = kBulletLayer;
            def.transform.position = {_bullets.x[i], _bullets.y[i]};
            def.owner = def.userValue = user++;
            _ids.push_back(_world.AddCollider(def));
        }
    }

    void Step() {
        _world.Step();
        _hits += static_cast<std::int64_t>(_world.BeganContacts().size());
        for (std::size_t i = 0; i < _ids.size(); ++i) {
            float& x = _bullets.x[i];
            float& y = _bullets.y[i];
            x += _bullets.vx[i] * _dt;
            y += _bullets.vy[i] * _dt;
            BounceOffField(_field, x, y, _bullets.vx[i], _bullets.vy[i]);
            _world.SetTransform(_ids[i], {{x, y}});
        }
    }

    std::int64_t Hits() const { return _hits; }

private:
    ContactField _field;
    float _dt;
    BulletArrays _bullets;
    ContactWorld _world;
    std::vector<ColliderId> _ids;
    std::int64_t _hits = 0;
};

/// CPU time of this thread in milliseconds: steadier than the wall clock on a busy machine.
double ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

struct Outcome {
    std::int64_t hits = 0;
    double msPerStep = 0.0;
    double allocationsPerStep = 0.0;
};
std::map<std::int64_t, std::map<std::string, Outcome>> g_outcomes;  // by bullet count, then by name

template <class Run>
void RunContacts(benchmark::State& state, const char* name) {
    const ContactScene scene = MakeContactScene(static_cast<std::int32_t>(state.range(0)));
    Run run(scene);
    for (std::int64_t i = 0; i < kWarmUpSteps; ++i) run.Step();

    const std::uint64_t allocationsBefore = AllocationCount();
    const double start = ThreadMilliseconds();
    for (auto _ : state) run.Step();
    const double elapsed = ThreadMilliseconds() - start;
    const std::uint64_t allocations = AllocationCount() - allocationsBefore;

    const auto steps = static_cast<double>(state.iterations());
    Outcome& outcome = g_outcomes[state.range(0)][name];
    outcome.hits = run.Hits();
    outcome.msPerStep = elapsed / steps;
    outcome.allocationsPerStep = static_cast<double>(allocations) / steps;
    state.counters["hits"] = static_cast<double>(run.Hits());
    state.counters["allocs_per_step"] = outcome.allocationsPerStep;
}

void ContactWorldStep(benchmark::State& state) { RunContacts<ContactWorldRun>(state, "ContactWorld"); }
void Box2DWorldStep(benchmark::State& state) { RunContacts<Box2DSensorWorld>(state, "Box2DWorld"); }
void GridFloorStep(benchmark::State& state) { RunContacts<GridContactFloor>(state, "GridFloor"); }

// A fixed number of steps, so that every implementation covers the same run.
#define ZO_CONTACT_BENCH(fn) \
    BENCHMARK(fn)->Arg(600)->Arg(2000)->Arg(10000)->Iterations(kMeasuredSteps)->Unit(benchmark::kMillisecond)
ZO_CONTACT_BENCH(ContactWorldStep);
ZO_CONTACT_BENCH(Box2DWorldStep);
ZO_CONTACT_BENCH(GridFloorStep);

/// Prints the hit counts and ratios; false when the implementations that ran disagree.
bool Summarize() {
    bool agree = true;
    std::printf("\n%zu steps of 1/60 s (%lld warm-up), 30 ships; CPU time per measured step:\n",
                static_cast<std::size_t>(kWarmUpSteps + kMeasuredSteps), static_cast<long long>(kWarmUpSteps));
    for (const auto& [bullets, byName] : g_outcomes) {
        std::printf("%6lld bullets:", static_cast<long long>(bullets));
        for (const auto& [name, o] : byName) {
            std::printf("  %s %.4f ms, %lld hits, %.2f allocs/step;", name.c_str(), o.msPerStep,
                        static_cast<long long>(o.hits), o.allocationsPerStep);
            if (o.hits != byName.begin()->second.hits) agree = false;
        }
        const auto world = byName.find("ContactWorld"), box2d = byName.find("Box2DWorld"),
                   floor = byName.find("GridFloor");
        if (world != byName.end() && box2d != byName.end()) {
            std::printf("  Box2DWorld/ContactWorld %.1fx;", box2d->second.msPerStep / world->second.msPerStep);
        }
        if (world != byName.end() && floor != byName.end()) {
            std::printf("  ContactWorld/GridFloor %.1fx", world->second.msPerStep / floor->second.msPerStep);
        }
        std::printf("\n");
    }
    std::printf(agree ? "hit counts agree\n" : "HIT COUNTS DISAGREE\n");
    return agree;
}

}  // namespace
}  // namespace zo::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return zo::bench::Summarize() ? 0 : 1;
}
