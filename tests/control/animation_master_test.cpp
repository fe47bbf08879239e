/*
 * Checks how AnimationMaster swaps clips on an Animator through an override controller. Each test
 * clip holds the child "Body" at a constant x equal to its index, so running a frame and reading
 * that x tells which clip plays. The tests cover enabling, the half-second lock after a switch,
 * the speed limits and a bad index. Time moves only through the driver, so waits and reads both
 * count towards the lock.
 */
#include <gtest/gtest.h>

#include <memory>

#include "control/AnimationMaster.h"
#include "platform/anim/Animator.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace raft::test {
namespace {

// Both keys have the same value, so the sampled x does not depend on time or speed. The curve's
// path "Body" must match the child's name in SetUp.
std::shared_ptr<tide::AnimationClip> Holding(const std::string& name, float x) {
    auto c = std::make_shared<tide::AnimationClip>();
    c->SetName(name);
    c->length = 1;
    c->curves.push_back({"Body", tide::AnimatedProperty::LocalPosition, {{0, {x, 0, 0}}, {1, {x, 0, 0}}}});
    return c;
}

// A character whose one state plays the clip in the "Idle" slot; clip i of the list holds the body at x = i.
class AnimationMasterTest : public tide::test::EngineTest {
protected:
    std::shared_ptr<tide::AnimatorController> controller = [] {
        auto c = std::make_shared<tide::AnimatorController>();
        c->SetName("Character");
        // x = -1 marks the slot's own clip: reading it would mean that the override is not in
        // place.
        c->states = {{"Move", Holding("Idle", -1), 1}};
        return c;
    }();
    tide::SceneObject* root = nullptr;
    tide::SceneObject* body = nullptr;
    tide::Animator* animatorPtr = nullptr;
    AnimationMaster* masterPtr = nullptr;

    // Built in one batch, as a scene load does: the handlers run with the fields set.
    void SetUp() override {
        tide::Scene::Batch batch(scene());
        root = &Make("Character");
        body = &Make("Body", root);
        animatorPtr = &root->AddComponent<tide::Animator>();
        animatorPtr->controller = controller;
        masterPtr = &root->AddComponent<AnimationMaster>();
        for (int i = 0; i < 5; ++i) masterPtr->animationClips.push_back(Holding("Clip" + std::to_string(i), float(i)));
    }
    tide::Animator& animator() { return *animatorPtr; }
    AnimationMaster& master() { return *masterPtr; }

    // Advances one frame before reading, since the pose is written during the frame. That costs
    // 1/60 s of lock time per call.
    float playing() {
        Frames(1);
        return body->transform.localPosition().x;
    }
    void Wait(float s) { driver.RunSeconds(s); }
};

TEST_F(AnimationMasterTest, EnableInstallsOneOverrideAndPlaysIdleAtSpeedOne) {
    EXPECT_TRUE(master().setupDone);
    EXPECT_EQ(master().animatorComponent.get(), &animator()) << "found on its own object";
    EXPECT_EQ(animator().overrideController(), master().animatorOverrideController);
    EXPECT_EQ(playing(), 2) << "the idle clip fills the slot";
    // Longer than the half-second lock, so the next request cannot be dropped as too early.
    Wait(0.6f);
    master().PlayAnimation(4, 3);
    EXPECT_EQ(playing(), 4);
    EXPECT_EQ(animator().speed, 3);

    const auto first = master().animatorOverrideController;
    master().SetEnabled(false);
    // Clip 4 began a frame ago, inside the lock, yet enabling must still bring back the idle clip
    // at speed 1.
    master().SetEnabled(true);
    EXPECT_EQ(master().animatorOverrideController, first) << "no second override controller";
    EXPECT_EQ(animator().overrideController(), first);
    EXPECT_EQ(animator().speed, 1);
    EXPECT_EQ(playing(), 2);
}

TEST_F(AnimationMasterTest, ASwitchLocksTheNextForHalfASecond) {
    Wait(0.6f);
    master().PlayAnimation(1, 1);
    Wait(0.2f);
    master().PlayAnimation(3, 1);
    EXPECT_EQ(playing(), 1) << "0.2 s later: ignored";
    EXPECT_EQ(master().lastIndex, 1);
    Wait(0.4f);
    // 12 + 1 + 24 frames, about 0.62 s, have passed since clip 1 began. The ignored request at 0.2
    // s must not have restarted the lock, or this one would be dropped too.
    master().PlayAnimation(3, 1);
    EXPECT_EQ(playing(), 3) << "0.6 s after the first: played";
    EXPECT_EQ(master().lastIndex, 3);
    EXPECT_EQ(master().currentAnimation.get(), master().animationClips[3].get());
}

TEST_F(AnimationMasterTest, SpeedsAreLimitedAndTheIdleRequestPlaysIdle) {
    struct Case {
        float asked;
        float speed;
        float clip;
    };
    // Speeds are held within 0.001 to 10. Exactly 0.01 is the idle request: it plays clip 2 at
    // speed 1 whatever index was asked, while 0.011 is an ordinary speed for clip 4.
    for (Case c : {Case{50, 10, 4}, {0, 0.001f, 4}, {-3, 0.001f, 4}, {0.01f, 1, 2}, {0.011f, 0.011f, 4}}) {
        SCOPED_TRACE(c.asked);
        // Lets the lock of the previous case run out.
        Wait(0.6f);
        master().PlayAnimation(4, c.asked);
        EXPECT_FLOAT_EQ(animator().speed, c.speed);
        EXPECT_FLOAT_EQ(master().animationSpeed, c.speed);
        EXPECT_EQ(playing(), c.clip);
        // Clip i sits at x = i, so the expected position doubles as the expected index.
        EXPECT_EQ(master().lastIndex, static_cast<int>(c.clip));
    }
}

TEST_F(AnimationMasterTest, AnIndexOutsideTheListIsAnErrorAndSwitchesNothing) {
    Wait(0.6f);
    master().PlayAnimation(9, 1);
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "index 9 is outside animationClips (0..4)"), 1);
    EXPECT_FALSE(master().setAnimation) << "no lock-out for a refused switch";
    EXPECT_EQ(playing(), 2);
    // Only a frame after the refusal and without a wait: this succeeds because the bad index
    // started no lock.
    master().PlayAnimation(0, 1);
    EXPECT_EQ(playing(), 0);
}

}  // namespace
}  // namespace raft::test
