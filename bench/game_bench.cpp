// The endless game's frame, headless, with the autopilot flying the ship:
//   Wave55/<ship>        - wave 55's formation of 28 enemies, fought by the ship with every gun at
//                          its maximum level (the starter ship, and the top ship of the catalogue);
//   Wave55Drawn/<ship>   - the same, every frame drawn offscreen as the program draws headless;
//   StressBullets/N      - the same field with N stress bullets (2,000 and 10,000) flying and
//                          bouncing among the ships, which take no damage there, so that the same
//                          29 ships stay for the whole run;
//   Bullets10kDrawn      - StressBullets/10000 drawn;
//   Bullets100k/N        - StressBullets with N = 30,000, 60,000 and 100,000 (undrawn), to show how
//                          the cost grows past 10,000;
//   Box2DWorld/N         - baseline: those bullets and the ships' recorded places in a b2World,
//                          every bullet a layer-filtered sensor body (what a straight port does);
//   GridFloor/N          - baseline: the same in bare arrays and a uniform grid (the floor).
// Each frame is timed on the thread's CPU clock; reported are the mean and the 99th percentile
// frame, the mean of the game's physics phase (bodies moved, colliders placed, contacts found and
// delivered: the work a Box2D world would take over), heap allocations per frame (malloc and its kin)
// after the warm-up, and for the stress runs the bullet-ship contacts begun, which must agree
// between the game and both baselines. A summary with the ratios follows the table; the program
// fails when the hit counts disagree.
// Instructions per frame of Wave55: bench/callgrind_frame.sh (see bench/README.md).
// Links: zo_platform, zo_game, zo_app_registry, Box2D, fmt.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "endless_bench_scene.h"
#include "moving_ship_baselines.h"

namespace zo::bench {
namespace {

constexpr std::int32_t kWave = 55;
constexpr std::int64_t kWaveFrames = 1200;   // 20 s of wave 55
constexpr std::int64_t kStressFrames = 240;  // 4 s among the stress bullets
constexpr std::int64_t kWarmUpLimit = 20 * 60 * 60;

struct Outcome {
    double meanMs = 0.0;
    double physicsMs = -1.0;  // the game's physics phase (mean), where measured
    double p99Ms = 0.0;
    double allocationsPerFrame = 0.0;
    std::int64_t hits = -1;
};
std::map<std::string, Outcome> g_outcomes;               // by benchmark name
std::map<std::int64_t, MovingShipScene> g_stressScenes;  // by bullet count: what the baselines replay

/// Times every frame of the benchmark loop; the frame is `step` (nothing else is timed).
template <class Step, class Between>
Outcome TimeFrames(benchmark::State& state, Step&& step, Between&& between) {
    std::vector<double> frames;
    frames.reserve(static_cast<std::size_t>(state.max_iterations));
    const std::uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) {
        const double start = ThreadMilliseconds();
        step();
        frames.push_back(ThreadMilliseconds() - start);
        between();
    }
    Outcome o;
    o.allocationsPerFrame =
        static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(frames.size());
    for (const double f : frames) o.meanMs += f;
    o.meanMs /= static_cast<double>(frames.size());
    std::sort(frames.begin(), frames.end());
    o.p99Ms = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    state.counters["mean_ms"] = o.meanMs;
    state.counters["p99_ms"] = o.p99Ms;
    state.counters["allocs_per_frame"] = o.allocationsPerFrame;
    return o;
}

/// One measured frame, on its own so that callgrind can count just these.
[[gnu::noinline]] void MeasuredFrame(EndlessBenchScene& scene) { scene.Frame(); }

/// Plays until wave `wave`'s formation is complete and grown in (its ships immune meanwhile, so
/// that it is whole); false if it never comes.
bool ReachFullFormation(EndlessBenchScene& scene, std::int32_t wave) {
    std::int64_t settled = -1;
    for (std::int64_t frame = 0; frame < kWarmUpLimit; ++frame) {
        scene.Frame();
        scene.Tend();
        if (scene.Wave() < wave) continue;
        scene.SetEnemiesImmune(true);
        if (scene.Spawning()) continue;
        if (settled < 0) settled = frame;
        if (frame - settled >= 60) return true;  // the last ship's 0.9 s grow-in is over
    }
    return false;
}

/// Plays until the ships of wave `wave` are all gone; false if they never are.
bool FightToTheEnd(EndlessBenchScene& scene, std::int32_t wave) {
    for (std::int64_t frame = 0; frame < kWarmUpLimit; ++frame) {
        scene.Frame();
        scene.Tend();
        if (scene.Wave() == wave && !scene.Spawning() && scene.Count(Enemy::StaticType()) == 0) return true;
    }
    return false;
}

void Wave55Run(benchmark::State& state, const char* ship, bool drawn) {
    // A whole wave 55 fought to its end first, so that its bullets, trails, explosions, coins and
    // power-ups have all been made (and pooled); then wave 55 again, measured from its full
    // formation.
    EndlessBenchScene scene(ship, kWave, drawn);
    scene.KeepGunsAtMaximum();
    if (!FightToTheEnd(scene, kWave)) {
        state.SkipWithError("wave 55 was never won");
        return;
    }
    scene.SetNextWave(kWave);
    if (!ReachFullFormation(scene, kWave)) {
        state.SkipWithError("wave 55 never came");
        return;
    }
    scene.SetEnemiesImmune(false);
    std::int64_t enemies = 0, bullets = 0;
    scene.recorder().TakeMeanPhaseMs();
    Outcome o = TimeFrames(
        state, [&] { MeasuredFrame(scene); },
        [&] {
            scene.Tend();
            enemies += scene.Count(Enemy::StaticType());
            bullets += scene.Count(Bullet::StaticType());
        });
    o.physicsMs = scene.recorder().TakeMeanPhaseMs();
    state.counters["physics_ms"] = o.physicsMs;
    g_outcomes[fmt::format("{}/{}", drawn ? "Wave55Drawn" : "Wave55", ship)] = o;
    state.counters["enemies"] = static_cast<double>(enemies) / static_cast<double>(state.iterations());
    state.counters["bullets"] = static_cast<double>(bullets) / static_cast<double>(state.iterations());
}

void Wave55(benchmark::State& state, const char* ship) { Wave55Run(state, ship, false); }
void Wave55Drawn(benchmark::State& state, const char* ship) { Wave55Run(state, ship, true); }

void StressRun(benchmark::State& state, std::int32_t count, const std::string& name, bool drawn, bool baselines) {
    EndlessBenchScene scene("starter_ship", kWave, drawn);
    scene.KeepGunsAtMaximum();
    if (!ReachFullFormation(scene, kWave)) {
        state.SkipWithError("wave 55 never came");
        return;
    }
    // The formation's fire reaches its steady state (and the pools their size) before the stress
    // bullets come; they then fly a second before the measured frames.
    for (std::int32_t i = 0; i < 2400; ++i) {
        scene.Frame();
        scene.Tend();
    }
    scene.AddStressBullets(count);
    for (std::int32_t i = 0; i < 59; ++i) {
        scene.Frame();
        scene.Tend();
    }
    // The last warm-up frame tests the ships where the baselines start; the bullets as they
    // leave that frame are the baselines' bullets.
    scene.recorder().Record(static_cast<std::size_t>(state.max_iterations) + 1);
    scene.Frame();
    scene.Tend();
    MovingShipScene replay = scene.StressScene();
    StressBullet::Hits = 0;
    scene.recorder().TakeMeanPhaseMs();
    Outcome o = TimeFrames(
        state, [&] { MeasuredFrame(scene); }, [&] { scene.Tend(); });
    o.hits = StressBullet::Hits;
    o.physicsMs = scene.recorder().TakeMeanPhaseMs();
    state.counters["physics_ms"] = o.physicsMs;
    replay.ships = scene.recorder().Frames();
    state.counters["hits"] = static_cast<double>(o.hits);
    state.counters["ships"] = static_cast<double>(replay.ships.front().size());
    // The baselines replay the undrawn runs of the counts they are given, which they can only
    // while the same ships stand through the run; the other runs are measured either way.
    if (baselines) {
        for (const auto& frame : replay.ships) {
            bool same = frame.size() == replay.ships.front().size();
            for (std::size_t s = 0; same && s < frame.size(); ++s)
                same = frame[s].radius == replay.ships.front()[s].radius;
            if (!same) {
                state.SkipWithError("the ships changed during the run");
                return;
            }
        }
        g_stressScenes[count] = std::move(replay);
    }
    g_outcomes[name] = o;
}

void StressBullets(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    StressRun(state, count, fmt::format("StressBullets/{}", count), false, true);
}
void Bullets10kDrawn(benchmark::State& state) { StressRun(state, 10000, "Bullets10kDrawn", true, false); }
void Bullets100k(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    StressRun(state, count, fmt::format("Bullets100k/{}", count), false, false);
}

template <class Run>
void Baseline(benchmark::State& state, const char* name) {
    const auto found = g_stressScenes.find(state.range(0));
    if (found == g_stressScenes.end()) {
        state.SkipWithError("runs after StressBullets with the same count");
        return;
    }
    Run run(found->second);
    run.Step();  // the positions the game had already tested before its measured frames
    const std::int64_t before = run.Hits();
    Outcome o = TimeFrames(
        state, [&] { run.Step(); }, [] {});
    o.hits = run.Hits() - before;
    state.counters["hits"] = static_cast<double>(o.hits);
    g_outcomes[fmt::format("{}/{}", name, state.range(0))] = o;
}
void Box2DWorld(benchmark::State& state) { Baseline<MovingShipsBox2DWorld>(state, "Box2DWorld"); }
void GridFloor(benchmark::State& state) { Baseline<MovingShipsGridFloor>(state, "GridFloor"); }

BENCHMARK_CAPTURE(Wave55, starter_ship, "starter_ship")->Iterations(kWaveFrames)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Wave55, titan_bastion, "titan_bastion")->Iterations(kWaveFrames)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Wave55Drawn, starter_ship, "starter_ship")->Iterations(kWaveFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(StressBullets)->Arg(2000)->Arg(10000)->Iterations(kStressFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(Bullets10kDrawn)->Iterations(kStressFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(Bullets100k)->Arg(30000)->Arg(60000)->Arg(100000)->Iterations(kStressFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(Box2DWorld)->Arg(2000)->Arg(10000)->Iterations(kStressFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(GridFloor)->Arg(2000)->Arg(10000)->Iterations(kStressFrames)->Unit(benchmark::kMillisecond);

const Outcome* Find(const std::string& name) {
    const auto it = g_outcomes.find(name);
    return it == g_outcomes.end() ? nullptr : &it->second;
}

/// Prints the figures and the ratios; false when the hit counts disagree.
bool Summarize() {
    std::printf("\nCPU time per frame (mean, 99th percentile), heap allocations per frame:\n");
    for (const auto& [name, o] : g_outcomes) {
        std::printf("  %-22s %8.4f ms %8.4f ms %6.2f allocs", name.c_str(), o.meanMs, o.p99Ms, o.allocationsPerFrame);
        if (o.hits >= 0) std::printf("  %7lld hits", static_cast<long long>(o.hits));
        if (o.physicsMs >= 0.0) std::printf("  (physics phase %.4f ms)", o.physicsMs);
        std::printf("\n");
    }
    bool agree = true;
    for (const std::int64_t bullets : {2000, 10000}) {
        const Outcome* game = Find(fmt::format("StressBullets/{}", bullets));
        const Outcome* box2d = Find(fmt::format("Box2DWorld/{}", bullets));
        const Outcome* floor = Find(fmt::format("GridFloor/{}", bullets));
        if (!game) continue;
        // Frame: the game's whole frame. Phase: its physics phase, the work a Box2D world replaces.
        // Port: the frame of a straight port (the Box2D step in place of the physics phase).
        std::printf("%6lld bullets:", static_cast<long long>(bullets));
        if (box2d)
            std::printf("  Box2DWorld / frame %.1fx, / phase %.1fx, port / frame %.1fx;", box2d->meanMs / game->meanMs,
                        box2d->meanMs / game->physicsMs,
                        (game->meanMs - game->physicsMs + box2d->meanMs) / game->meanMs);
        if (floor)
            std::printf("  frame / GridFloor %.1fx, phase / GridFloor %.1fx;", game->meanMs / floor->meanMs,
                        game->physicsMs / floor->meanMs);
        for (const Outcome* other : {box2d, floor})
            if (other && other->hits != game->hits) agree = false;
        std::printf("\n");
    }
    // Past 10,000 bullets the cost must stay linear: the cost of a thousand more bullets between
    // each count and the next.
    const Outcome* previous = Find("StressBullets/10000");
    std::int64_t previousCount = 10000;
    for (const std::int64_t bullets : {30000, 60000, 100000}) {
        const Outcome* o = Find(fmt::format("Bullets100k/{}", bullets));
        if (!o) continue;
        if (previous)
            std::printf("%6lld bullets: %.4f ms per 1,000 bullets past %lld\n", static_cast<long long>(bullets),
                        (o->meanMs - previous->meanMs) * 1000.0 / static_cast<double>(bullets - previousCount),
                        static_cast<long long>(previousCount));
        previous = o;
        previousCount = bullets;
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
