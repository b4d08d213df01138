/*
 * Steps particle emitters by hand, without drawing, and checks how many particles live, where they
 * are and when an emitter ends. Each test fills in settings, builds an emitter with a seeded
 * random source, calls Play, then calls Step with a fixed time and the emitter's position. Seeds
 * make runs repeatable, so counts can be exact. Stop ends emission only; the particles already
 * born must still be stepped until they expire.
 */
#include "platform/render/particle_emitter.h"

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace zo {
namespace {

// The step counts in the tests rest on this value: 12 steps make 0.2 s, 30 make 0.5 s.
constexpr float kDt = 1.0f / 60.0f;

// The lifetime range has equal ends, so each particle lives exactly 0.5 s and the counts don't
// depend on the random source.
ParticleEmitterSettings Burst(std::int32_t count) {
    ParticleEmitterSettings s;
    s.burstCount = count;
    s.maxParticles = 100;
    s.duration = 0.2f;
    s.startLifetime = {0.5f, 0.5f};
    return s;
}

TEST(ParticleEmitter, BurstEmitsItsCountOnceAtTheEmitter) {
    ParticleEmitter e(Burst(40), test::SeededRandom(1));
    EXPECT_FALSE(e.IsAlive());
    e.Play();
    e.Step(kDt, {3.0f, -2.0f});
    EXPECT_EQ(e.ParticleCount(), 40);
    for (const Particle& p : e.Particles()) EXPECT_LT(Vec2::Distance(p.position, {3.0f, -2.0f}), 0.01f);
    // With the step above this makes 15, or 0.25 s: past the 0.2 s cycle but short of the 0.5 s
    // lifetime, so emission has ended while all 40 are still alive.
    for (int i = 0; i < 14; ++i) e.Step(kDt, {3.0f, -2.0f});
    EXPECT_EQ(e.ParticleCount(), 40);  // no second burst
    EXPECT_FALSE(e.IsEmitting());      // the 0.2 s cycle is over
    EXPECT_TRUE(e.IsAlive());          // ... but its particles live on

    // A burst larger than the pool is cut to the pool.
    ParticleEmitter small(Burst(500), test::SeededRandom(1));
    small.Play();
    small.Step(kDt, {});
    EXPECT_EQ(small.ParticleCount(), 100);
}

TEST(ParticleEmitter, StoppedTrailFadesOutAndDies) {
    ParticleEmitterSettings s;
    s.looping = true;
    s.rateOverTime = 120.0f;
    s.startLifetime = {0.3f, 0.3f};
    s.maxParticles = 200;
    ParticleEmitter e(s, test::SeededRandom(2));
    e.Play();
    for (int i = 0; i < 30; ++i) e.Step(kDt, {0.0f, static_cast<float>(i) * 0.1f});
    // 120 per second over 0.5 s, each living 0.3 s: about 36 alive at once.
    EXPECT_NEAR(e.ParticleCount(), 36, 2);
    e.Stop();
    EXPECT_FALSE(e.IsEmitting());
    const std::int32_t before = e.ParticleCount();
    e.Step(kDt, {0.0f, 3.0f});
    EXPECT_LE(e.ParticleCount(), before);  // nothing new
    EXPECT_TRUE(e.IsAlive());
    // Together with the step above, 21 steps or 0.35 s pass after Stop, so even particles born
    // just before it outlive their 0.3 s.
    for (int i = 0; i < 20; ++i) e.Step(kDt, {0.0f, 3.0f});
    EXPECT_EQ(e.ParticleCount(), 0);
    EXPECT_FALSE(e.IsAlive());
}

TEST(ParticleEmitter, TrailFollowsThePathOfAFastEmitter) {
    ParticleEmitterSettings s;
    s.looping = true;
    s.rateOverDistance = 10.0f;
    // No speed and a 10 s lifetime keep each particle where it was born, so the positions show the
    // emission points themselves.
    s.startSpeed = {0.0f, 0.0f};
    s.startLifetime = {10.0f, 10.0f};
    s.maxParticles = 100;
    ParticleEmitter e(s, test::SeededRandom(3));
    e.Play();
    e.Step(kDt, {0.0f, 0.0f});
    e.Step(kDt, {0.0f, 2.0f});  // one big jump of 2 units: 20 particles spread along it
    ASSERT_EQ(e.ParticleCount(), 20);
    float lowest = 10.0f, highest = -10.0f;
    for (const Particle& p : e.Particles()) {
        lowest = std::min(lowest, p.position.y);
        highest = std::max(highest, p.position.y);
    }
    // At 10 per unit the spacing is 0.1: the first particle lies 0.1 along the jump and the
    // twentieth at its end, 2.0.
    EXPECT_NEAR(lowest, 0.1f, 1e-4f);
    EXPECT_NEAR(highest, 2.0f, 1e-4f);
}

TEST(ParticleEmitter, PoolIsReusedAcrossBurstsWithoutGrowing) {
    ParticleEmitterSettings s = Burst(50);
    s.looping = true;
    s.duration = 0.25f;
    // Shorter than the 0.25 s cycle, so one burst dies before the next and every burst shows as a
    // rise in the count.
    s.startLifetime = {0.2f, 0.2f};
    ParticleEmitter e(s, test::SeededRandom(4));
    e.Play();
    e.Step(kDt, {});
    const Particle* storage = e.Particles().data();
    // Starting from 0 counts the burst already alive as the first one. 600 steps are 10 s, room
    // for about 40 bursts, so the bound of 35 leaves slack.
    std::int32_t bursts = 0, previous = 0;
    for (int i = 0; i < 600; ++i) {
        e.Step(kDt, {});
        if (e.ParticleCount() > previous) ++bursts;
        previous = e.ParticleCount();
        ASSERT_LE(e.ParticleCount(), e.Capacity());
    }
    EXPECT_EQ(e.Capacity(), 100);
    EXPECT_EQ(e.Particles().data(), storage);  // same storage all along
    EXPECT_GE(bursts, 35);                     // a burst every 0.25 s for 10 s
}

TEST(ParticleEmitter, SameSeedGivesTheSameParticles) {
    ParticleEmitterSettings s = Burst(30);
    s.gravity = {0.0f, -9.8f};
    s.drag = 1.5f;
    s.shapeRadius = 0.3f;
    ParticleEmitter a(s, test::SeededRandom(9)), b(s, test::SeededRandom(9)), c(s, test::SeededRandom(10));
    for (ParticleEmitter* e : {&a, &b, &c}) {
        e->Play();
        for (int i = 0; i < 12; ++i) e->Step(kDt, {1.0f, 1.0f});
    }
    ASSERT_EQ(a.ParticleCount(), b.ParticleCount());
    bool allSame = true, anyDifferent = false;
    // Indexing c by a's count works because both burst 30 particles, and 12 steps (0.2 s) are too
    // short for any to expire.
    for (std::int32_t i = 0; i < a.ParticleCount(); ++i) {
        allSame = allSame && a.Particles()[static_cast<std::size_t>(i)].position ==
                                 b.Particles()[static_cast<std::size_t>(i)].position;
        anyDifferent = anyDifferent || a.Particles()[static_cast<std::size_t>(i)].position !=
                                           c.Particles()[static_cast<std::size_t>(i)].position;
    }
    EXPECT_TRUE(allSame);
    EXPECT_TRUE(anyDifferent);
    // Gravity pulls the cloud down over time.
    float meanY = 0.0f;
    for (const Particle& p : a.Particles()) meanY += p.position.y;
    EXPECT_LT(meanY / static_cast<float>(a.ParticleCount()), 1.0f);
}

TEST(ParticleEmitter, LocalSpaceParticlesMoveWithTheEmitter) {
    ParticleEmitterSettings s = Burst(5);
    s.simulationSpace = SimulationSpace::Local;
    s.startSpeed = {0.0f, 0.0f};
    ParticleEmitter e(s, test::SeededRandom(5));
    e.Play();
    e.Step(kDt, {0.0f, 0.0f});
    e.Step(kDt, {4.0f, 0.0f});
    // Local positions are relative to the emitter, so they stay near zero after its jump to x = 4,
    // while Position gives the world position.
    for (const Particle& p : e.Particles()) EXPECT_LT(p.position.Length(), 1e-4f);  // still at the emitter
    EXPECT_EQ(e.Position(), Vec2(4.0f, 0.0f));
}

}  // namespace
}  // namespace zo
