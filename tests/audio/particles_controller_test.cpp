/*
 * Checks the explosion effect by stepping a world frame by frame, sixty frames to the second. The
 * fixture builds a small template in code, which isolates the controller's copying, colouring,
 * scaling and removal. The ExplosionTemplate tests load the authored template from the assets
 * instead and check that its particles fade in time. Copies are looked up by the name
 * "explosion(Clone)", so a test that makes several must remove each before the next lookup.
 */
#include "audio/particles_controller.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_components.h"

namespace zo {
namespace {

struct ExplosionFixture : ::testing::Test {
    // The world comes first because the template below is created in it while the members are
    // initialised, and the reference stays valid only as long as the world does.
    World world;
    GameObject& explosion = world.CreateTemplate("explosion");
    ParticlesController* controller = nullptr;

    ExplosionFixture() {
        // The template stands away from the positions the tests ask for, so a copy that merely
        // kept the template's place would be noticed.
        explosion.SetPosition({5.0f, 5.0f, 0.0f});
        ParticleSystem& particles = explosion.AddComponent<ParticleSystem>();
        particles.settings().burstCount = 40;
        particles.settings().startLifetime = {0.3f, 0.6f};
        GameObject& owner = world.CreateObject("particles_controller");
        controller = &owner.AddComponent<ParticlesController>();
        controller->ExplosionParticles = Ref<GameObject>(&explosion);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }
};

TEST_F(ExplosionFixture, CopyInTheShipsColourAtThePositionGoneAfterOneSecond) {
    EXPECT_EQ(ParticlesController::Instance.get(), controller);
    const Color shipColor{0.2f, 0.8f, 0.4f, 1.0f};
    controller->Explosion({1.5f, -2.0f}, shipColor);
    GameObject* copy = world.Find("explosion(Clone)");
    ASSERT_NE(copy, nullptr);
    // The handle turns false when the copy is destroyed; the raw pointer would be left dangling
    // and must not be used after that.
    const Ref<GameObject> handle(copy);
    EXPECT_EQ(copy->position(), (Vec3{1.5f, -2.0f, 0.0f}));
    ParticleSystem* particles = copy->GetComponent<ParticleSystem>();
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->startColor(), shipColor);
    Frames(2);
    EXPECT_GT(particles->emitter().ParticleCount(), 0) << "the copy plays its burst by itself";
    Frames(57);  // 59 frames: just under one second of game time
    EXPECT_TRUE(handle);
    Frames(2);
    EXPECT_FALSE(handle) << "gone one second after its creation";
}

TEST_F(ExplosionFixture, TheLastControllerCreatedIsTheInstance) {
    GameObject& second = world.CreateObject("second");
    ParticlesController& other = second.AddComponent<ParticlesController>();
    EXPECT_EQ(ParticlesController::Instance.get(), &other);
}

// The authored explosion: its burst is over before the copy goes.
TEST(ExplosionTemplate, BurstFitsInsideOneSecond) {
    // The particle component types have to be registered before the template is built from the
    // assets.
    RegisterRenderComponents();
    World world({ZO_ASSETS_DIR, 7});
    GameObject& owner = world.CreateObject("particles_controller");
    auto& controller = owner.AddComponent<ParticlesController>();
    controller.ExplosionParticles = Ref<GameObject>(&world.Template("explosion"));
    controller.Explosion({0.0f, 0.0f}, {1.0f, 0.3f, 0.2f, 1.0f});
    GameObject* copy = world.Find("explosion(Clone)");
    ASSERT_NE(copy, nullptr);
    std::vector<ParticleSystem*> systems;
    copy->GetComponentsInChildren(systems);
    // Without this check an empty list would let the loops below pass without testing anything.
    ASSERT_FALSE(systems.empty());
    world.Step();
    world.Step();
    for (ParticleSystem* s : systems) EXPECT_GT(s->emitter().ParticleCount(), 0);
    for (int i = 0; i < 56; ++i) world.Step();  // 58 frames: still inside the second
    for (ParticleSystem* s : systems) EXPECT_FALSE(s->isAlive()) << "every particle has faded before the copy goes";
}

// The player's death stops the game's time; the explosions around it must still play out.
TEST(ExplosionTemplate, PlaysOutWhileTheGameStandsStill) {
    RegisterRenderComponents();
    World world({ZO_ASSETS_DIR, 7});
    auto& controller = world.CreateObject("particles_controller").AddComponent<ParticlesController>();
    controller.ExplosionParticles = Ref<GameObject>(&world.Template("explosion"));
    // Stopped before the explosion is created, so no part of the burst gets to run on game time.
    world.time().timeScale = 0.0f;
    controller.Explosion({0.0f, 0.0f}, {1.0f, 0.3f, 0.2f, 1.0f});
    std::vector<ParticleSystem*> systems;
    world.Find("explosion(Clone)")->GetComponentsInChildren(systems);
    ASSERT_GE(systems.size(), 3u) << "flash, debris and smoke at least";
    for (int i = 0; i < 60; ++i) world.Step();
    for (ParticleSystem* s : systems) EXPECT_FALSE(s->isAlive()) << "frozen at time scale 0";
}

TEST_F(ExplosionFixture, ABiggerShipThrowsItsBurstFartherWithinBounds) {
    // Returns the top start speed of a fresh copy. The copy is destroyed at once, because
    // otherwise the next call's lookup by name could find this one again.
    const auto reach = [&](float size) {
        controller->Explosion({0.0f, 0.0f}, Color::White(), size);
        GameObject* copy = world.Find("explosion(Clone)");
        const FloatRange speed = copy->GetComponent<ParticleSystem>()->settings().startSpeed;
        world.DestroyImmediate(*copy);
        return speed.max;
    };
    const float reference = reach(ParticlesController::kReferenceSize);
    // Between the bounds the speed grows in proportion to the size; the two checks below use
    // extreme sizes to reach the lower and the upper bound.
    EXPECT_FLOAT_EQ(reach(2.0f * ParticlesController::kReferenceSize), 2.0f * reference);
    EXPECT_GT(reach(0.01f), 0.5f * reference) << "a tiny ship still gets a burst that reads";
    EXPECT_LT(reach(100.0f), 3.0f * reference);
}

}  // namespace
}  // namespace zo
