/*
 * Checks particle emission, motion, colour, stopping and visibility by stepping the engine a fixed
 * number of frames and comparing counts and positions. A frame advances 1/60 of a second, so 60
 * frames make one second. The fixture builds an inactive object with a silent emitter, and each
 * test configures it before activating it, because activation starts playback unless playOnAwake
 * is off.
 */
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/ParticleRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

class ParticlesTest : public test::EngineTest {
protected:
    SceneObject& vfx = Make("Vfx");
    // Added inactive so each test sets it up before it plays.
    ParticleSystem& ps = [this]() -> ParticleSystem& {
        vfx.SetActive(false);
        auto& p = vfx.AddComponent<ParticleSystem>();
        p.startLifetime = 100;
        p.rateOverTime = 0;
        return p;
    }();
};

TEST_F(ParticlesTest, EmitsAtItsRateAcrossLoops) {
    ps.rateOverTime = 10;
    ps.duration = 0.5f;
    vfx.SetActive(true);
    EXPECT_TRUE(ps.isPlaying());
    // One second covers two loops of 0.5 s, and 10 per second still gives 10 particles, so
    // restarting the loop neither loses nor adds any.
    Frames(60);
    EXPECT_EQ(ps.particleCount(), 10u);
    Frames(60);
    EXPECT_EQ(ps.particleCount(), 20u);
}

TEST_F(ParticlesTest, BurstsFireOncePerCycleAndAOneShotEnds) {
    ps.duration = 1;
    ps.bursts = {{0, 3}, {0.5f, 7}};
    vfx.SetActive(true);
    Frames(1);
    EXPECT_EQ(ps.particleCount(), 3u) << "a burst at 0 fires on the first step";
    // Frame 29 is at about 0.483 s, just short of the 0.5 s burst; two more frames pass it and add
    // 7 to the 3.
    Frames(28);
    EXPECT_EQ(ps.particleCount(), 3u);
    Frames(2);
    EXPECT_EQ(ps.particleCount(), 10u);
    Frames(60);
    EXPECT_EQ(ps.particleCount(), 20u) << "the next cycle bursts again";

    // Passing true also clears live particles. Without that, the 20 with a 100 s lifetime would
    // keep the final count from reaching 0.
    ps.Stop(true);
    ps.bursts = {{0.9f, 2}};
    ps.looping = false;
    ps.startLifetime = 0.25f;
    ps.Play();
    // The burst at 0.9 s lives until about 1.15 s, so it outlasts the 1 s cycle but is gone after
    // 76 frames, at about 1.27 s.
    Frames(60);
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying()) << "the last burst's particles are still alive";
    Frames(16);
    EXPECT_EQ(ps.particleCount(), 0u);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticlesTest, ParticlesMoveAtTheirSpeedAndDieAtTheirLifetime) {
    ps.playOnAwake = false;
    ps.shape = ParticleShape::Cone;
    // With no angle or radius the cone emits straight along z, so 15 frames at speed 2 travel 2 *
    // 0.25 = 0.5.
    ps.shapeAngle = 0;
    ps.shapeRadius = 0;
    ps.startSpeed = 2;
    ps.startLifetime = 0.5f;
    vfx.transform.SetPosition({1, 0, 0});
    vfx.SetActive(true);
    ps.Emit(4);
    Frames(15);
    ASSERT_EQ(ps.particleCount(), 4u);
    EXPECT_NEAR(ps.particles()[0].position.z, 0.5f, 1e-4);
    Frames(15);
    EXPECT_EQ(ps.particleCount(), 0u);
}

TEST_F(ParticlesTest, ColourOverLifetimeCanBeSetWhilePlaying) {
    ps.playOnAwake = false;
    ps.startLifetime = 1;
    vfx.SetActive(true);
    ps.Emit(1);
    Frames(30);
    EXPECT_EQ(ps.particles()[0].color, Color{});
    Gradient redToBlue;
    redToBlue.colorKeys = {{Color{1, 0, 0, 1}, 0}, {Color{0, 0, 1, 1}, 1}};
    ps.colorOverLifetime.enabled = true;
    ps.colorOverLifetime.color = redToBlue;
    // At 45 of 60 frames the particle is three quarters through its life, giving red 0.25 and blue
    // 0.75. It was emitted before the gradient was set, so colour follows age, not birth.
    Frames(15);
    const Color c = ps.particles()[0].color;
    EXPECT_NEAR(c.r, 0.25f, 1e-3);
    EXPECT_NEAR(c.b, 0.75f, 1e-3);
}

TEST_F(ParticlesTest, StopLetsParticlesRunOutAndDeactivationClearsThem) {
    // At 60 per second one particle appears each frame, so a count still at 10 after Stop shows
    // that emission ended while the living stayed.
    ps.rateOverTime = 60;
    vfx.SetActive(true);
    Frames(10);
    ps.Stop();
    Frames(10);
    EXPECT_EQ(ps.particleCount(), 10u);
    vfx.SetActive(false);
    EXPECT_EQ(ps.particleCount(), 0u);
    EXPECT_FALSE(ps.isPlaying());
    vfx.SetActive(true);
    EXPECT_TRUE(ps.isPlaying()) << "plays again on awakening";
}

TEST_F(ParticlesTest, RendererBoundsFollowTheParticles) {
    Make("Cam").AddComponent<Camera>();
    auto& renderer = vfx.AddComponent<ParticleRenderer>();
    ps.playOnAwake = false;
    ps.shapeAngle = 0;
    ps.shapeRadius = 0;
    ps.startSpeed = 0;
    vfx.transform.SetPosition({0, 0, 10});
    vfx.SetActive(true);
    EXPECT_FALSE(renderer.isVisible()) << "nothing to draw";
    ps.Emit(1);
    // No frame runs between Emit and this check, so visibility must reflect the new particle at
    // once.
    EXPECT_TRUE(renderer.isVisible());
    EXPECT_EQ(renderer.bounds().center, glm::vec3(0, 0, 10));
    vfx.transform.SetPosition({0, 0, -10});
    EXPECT_FALSE(renderer.isVisible()) << "local-space particles move with the emitter";
}

}  // namespace
}  // namespace tide
