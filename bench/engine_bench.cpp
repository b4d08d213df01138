// The engine's frame under load: objects with a per-frame component, a moving body and a
// collider; and a churn variant that copies and destroys templates every frame.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "platform/core/game_object.h"
#include "platform/core/rigidbody.h"
#include "platform/core/world.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/physics_system.h"

namespace {

using namespace zo;

// Keeps its object wrapping around a 20 × 20 field so the scene stays the same size.
class Wander : public Component {
    ZO_COMPONENT(Wander, Component)
public:
    void Update() override {
        GameObject& o = gameObject();
        Vec3 p = o.localPosition();
        if (p.x > 10.0f) p.x -= 20.0f;
        if (p.x < -10.0f) p.x += 20.0f;
        if (p.y > 10.0f) p.y -= 20.0f;
        if (p.y < -10.0f) p.y += 20.0f;
        o.SetLocalPosition(p);
        ++ticks;
    }
    std::int64_t ticks = 0;
};

struct Scene {
    World world;
    PhysicsSystem physics{world};
    Scene() { physics.SetLayers({"Default", "A", "B"}, {{"A", "B"}}); }
};

GameObject& MakeMover(World& w, GameObject* parent, std::int32_t layer, Vec2 velocity, Vec3 at) {
    GameObject& o = parent ? *parent : w.CreateObject("mover");
    o.SetLayer(layer);
    o.SetLocalPosition(at);
    o.AddComponent<Wander>();
    o.AddComponent<Rigidbody2D>().velocity = velocity;
    o.AddComponent<CircleCollider2D>().radius = 0.1f;
    return o;
}

void StepFrames(benchmark::State& state, World& world) {
    for (int i = 0; i < 120; ++i) world.Step();  // warm-up: buffers and pools reach their size
    const std::uint64_t before = AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        world.Step();
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(AllocationCount() - before) / static_cast<double>(frames);
}

void BM_SteadyFrame(benchmark::State& state) {
    Scene scene;
    Random r(7);
    for (int i = 0; i < 1000; ++i)
        MakeMover(scene.world, nullptr, 1 + (i % 2), {r.Range(-2.0f, 2.0f), r.Range(-2.0f, 2.0f)},
                  {r.Range(-10.0f, 10.0f), r.Range(-10.0f, 10.0f), 0});
    StepFrames(state, scene.world);
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMillisecond);

// Copies 100 five-object templates per frame and destroys the copies of the frame before.
class Churn : public Component {
    ZO_COMPONENT(Churn, Component)
public:
    Ref<GameObject> Template;
    std::vector<Ref<GameObject>> live;
    void Update() override {
        for (auto& r : live)
            if (GameObject* o = r.get()) world().Destroy(*o);
        live.clear();
        for (int i = 0; i < 100; ++i)
            live.emplace_back(&world().Instantiate(*Template.get(), {static_cast<float>(i % 10), 0, 0}, 0.0f));
    }
};

void BM_ChurnFrame(benchmark::State& state) {
    Scene scene;
    GameObject& tmpl = scene.world.CreateTemplate("five");
    MakeMover(scene.world, &tmpl, 1, {0, 1}, {});
    for (int i = 0; i < 4; ++i) {
        GameObject& child = scene.world.CreateTemplate("part", &tmpl);
        MakeMover(scene.world, &child, 1, {}, {0.2f * static_cast<float>(i), 0, 0});
    }
    auto& churn = scene.world.CreateObject("churn").AddComponent<Churn>();
    churn.Template = Ref<GameObject>(tmpl);
    churn.live.reserve(100);
    StepFrames(state, scene.world);
}
BENCHMARK(BM_ChurnFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
