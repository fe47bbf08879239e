/*
 * Drives an Animator one frame at a time and checks which state it is in, and where its clips put
 * a child object. Most cases share one fixture: an Idle clip, a Wave clip, a controller with two
 * states, and a Player object with a Body child that the clips move. The tests set parameters or
 * call for a state directly, run frames at 60 a second, then read the state and Body's position.
 * Parameters take effect on the next frame, so each check follows a Frames call. The last case
 * builds its own engine and loads the same kinds of data from scene text.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/anim/Animator.h"
#include "platform/reflect/SceneFile.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

std::shared_ptr<AnimationClip> Clip(const char* name, glm::vec3 a, glm::vec3 b, float length = 1) {
    auto c = std::make_shared<AnimationClip>();
    c->SetName(name);
    c->length = length;
    // The curve finds its target by the path "Body" below the animator's object, so the child made
    // in the fixture must keep that name. Two keys, at 0 and at the clip's end, give a straight
    // line between a and b.
    c->curves.push_back({"Body", AnimatedProperty::LocalPosition, {{0, a}, {length, b}}});
    return c;
}

// Idle rises from 0 to 1 on y over a second; Wave holds x at 5. A trigger flips between them.
class AnimatorTest : public test::EngineTest {
protected:
    // Member order matters: the controller's initialiser reads both clips, and the animator's
    // reads the controller and the root object. Members are initialised in the order they are
    // declared, so moving one above what it uses would read it too early.
    std::shared_ptr<AnimationClip> idle = Clip("Idle", {0, 0, 0}, {0, 1, 0});
    std::shared_ptr<AnimationClip> wave = Clip("Wave", {5, 0, 0}, {5, 0, 0});
    std::shared_ptr<AnimatorController> controller = [this] {
        auto c = std::make_shared<AnimatorController>();
        c->SetName("Player");
        c->parameters = {
            {"speed", ParameterType::Float}, {"isCarrying", ParameterType::Bool}, {"doFlip", ParameterType::Trigger}};
        c->states = {{"Idle", idle, 1}, {"Flip", wave, 1}};
        // Both directions wait for the same trigger and take no time. A trigger that outlived its
        // first transition would therefore flip the state straight back, which the trigger test
        // would notice.
        AnimatorTransition there{"Idle", "Flip", {{"doFlip", ConditionMode::If}}};
        there.duration = 0;
        AnimatorTransition back{"Flip", "Idle", {{"doFlip", ConditionMode::If}}};
        back.duration = 0;
        c->transitions = {there, back};
        return c;
    }();
    SceneObject& root = Make("Player");
    SceneObject& body = Make("Body", &root);
    Animator& animator = [this]() -> Animator& {
        auto& a = root.AddComponent<Animator>();
        a.controller = controller;
        return a;
    }();
    glm::vec3 pose() const { return body.transform.localPosition(); }
};

TEST_F(AnimatorTest, PlaysTheStateClipOnChildTransformsAtThePlaybackSpeed) {
    // Thirty frames are 0.5 s, so y is 0.5. At double speed 6 frames add 0.2 and 15 more add 0.5,
    // which makes 1.2: the pose wraps to 0.2 while normalizedTime goes on counting the finished
    // loop.
    Frames(30);
    EXPECT_NEAR(pose().y, 0.5f, 1e-4);
    animator.speed = 2;
    Frames(6);
    EXPECT_NEAR(pose().y, 0.7f, 1e-4);
    Frames(15);
    EXPECT_NEAR(pose().y, 0.2f, 1e-4) << "the idle clip loops";
    EXPECT_NEAR(animator.currentState().normalizedTime, 1.2f, 1e-4);
}

TEST_F(AnimatorTest, TriggerFiresOneTransitionAndIsConsumed) {
    Frames(1);
    animator.SetTrigger("doFlip");
    Frames(1);
    EXPECT_TRUE(animator.currentState().IsName("Flip"));
    EXPECT_FLOAT_EQ(pose().x, 5);
    Frames(5);
    EXPECT_TRUE(animator.currentState().IsName("Flip")) << "the trigger was used up by the first transition";
    animator.SetTrigger("doFlip");
    // Set and reset with no frame between them, the trigger is withdrawn before the animator can
    // act on it, so the state stays Flip.
    animator.ResetTrigger("doFlip");
    Frames(1);
    EXPECT_TRUE(animator.currentState().IsName("Flip"));
}

TEST_F(AnimatorTest, ConditionsAndExitTime) {
    // The source state is left empty, yet the transition fires from Idle: it is not tied to a
    // named state. Both conditions must hold together, and the steps below fail one at a time,
    // first speed and then isCarrying.
    AnimatorTransition walk{
        "", "Flip", {{"speed", ConditionMode::Greater, 0.1f}, {"isCarrying", ConditionMode::IfNot}}};
    walk.duration = 0;
    // No conditions, only an exit time of 0.5. Wave lasts 1 s, so Flip is left 30 frames after it
    // is entered: still there after 29, gone after one more.
    AnimatorTransition done{"Flip", "Idle", {}, true, 0.5f, 0};
    controller->transitions = {walk, done};
    animator.SetFloat("speed", 0.1f);
    Frames(2);
    EXPECT_TRUE(animator.currentState().IsName("Idle")) << "0.1 is not greater than 0.1";
    animator.SetBool("isCarrying", true);
    animator.SetFloat("speed", 1);
    Frames(2);
    EXPECT_TRUE(animator.currentState().IsName("Idle"));
    animator.SetBool("isCarrying", false);
    Frames(1);
    EXPECT_TRUE(animator.currentState().IsName("Flip"));
    // Dropping the speed makes the first transition's condition false, so it cannot pull the
    // animator back into Flip once Idle is reached.
    animator.SetFloat("speed", 0);
    Frames(29);
    EXPECT_TRUE(animator.currentState().IsName("Flip"));
    Frames(1);
    EXPECT_TRUE(animator.currentState().IsName("Idle")) << "left at half its length";
}

TEST_F(AnimatorTest, UnknownOrMistypedParameterWarnsOnceAndChangesNothing) {
    animator.SetFloat("sped", 1);
    animator.SetFloat("sped", 2);
    // Reading an unknown parameter gives 0, and the read adds no further warning to the single one
    // counted below.
    EXPECT_EQ(animator.GetFloat("sped"), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning, "'sped'"), 1);
    EXPECT_TRUE(log.Contains("its parameters: speed, isCarrying, doFlip"));
    // The name exists but has another type. The write is dropped rather than converted, so the
    // bool stays false.
    animator.SetFloat("isCarrying", 1);
    EXPECT_FALSE(animator.GetBool("isCarrying"));
    EXPECT_EQ(log.Count(LogLevel::Warning, "'isCarrying' is a bool, not a float"), 1);
    EXPECT_EQ(animator.GetFloat("speed"), 0);
}

TEST_F(AnimatorTest, CrossFadeBlendsFromThePoseItStartedFrom) {
    Frames(30);  // idle at y 0.5
    animator.CrossFadeInFixedTime("Flip", 0.5f);
    EXPECT_TRUE(animator.isInTransition());
    // Halfway through the 30-frame fade x is half of 5, and y is half of the 0.5 at which Idle was
    // caught. Had Idle kept playing it would be at 0.75 by now, and y would be 0.375.
    Frames(15);
    EXPECT_NEAR(pose().x, 2.5f, 1e-3);
    EXPECT_NEAR(pose().y, 0.25f, 1e-3);
    Frames(15);
    EXPECT_FALSE(animator.isInTransition());
    EXPECT_FLOAT_EQ(pose().x, 5);

    // Normalised: a fraction of the current state's length (1 s here). Into the current state: a restart.
    animator.Play("Idle");
    Frames(30);
    // A quarter of a 1 s clip is 0.25 s, or 15 frames. The restarted Idle has then itself reached
    // 0.25, with the fade just over.
    animator.CrossFade("Idle", 0.25f);
    Frames(15);
    EXPECT_NEAR(animator.currentState().time, 0.25f, 1e-4);
    EXPECT_NEAR(pose().y, 0.25f, 1e-3) << "faded from 0.5 down into the restarted clip";
    EXPECT_FALSE(animator.isInTransition());
}

TEST_F(AnimatorTest, ClipOverrideSlotReplacesTheClipOfEveryStateUsingIt) {
    auto overrides = std::make_shared<AnimatorOverrideController>();
    overrides->controller = controller;
    animator.SetOverrideController(overrides);
    // The slot is filled after the override controller is installed, and the next frame already
    // plays the new clip. The state keeps its name; only what it plays changes.
    EXPECT_TRUE(overrides->SetClip("Idle", wave));
    Frames(1);
    EXPECT_TRUE(animator.currentState().IsName("Idle"));
    EXPECT_FLOAT_EQ(pose().x, 5) << "the Idle state plays what fills the Idle slot";
    EXPECT_EQ(animator.currentClip(), wave.get());

    EXPECT_FALSE(overrides->SetClip("Run", idle));
    EXPECT_EQ(log.Count(LogLevel::Warning, "no clip slot 'Run'"), 1);

    auto foreign = std::make_shared<AnimatorOverrideController>();
    // These overrides are built on a different controller from the animator's, so they are refused
    // with an error and the earlier ones stay in place.
    foreign->controller = std::make_shared<AnimatorController>();
    animator.SetOverrideController(foreign);
    EXPECT_EQ(log.Count(LogLevel::Error, "not installed"), 1);
    EXPECT_EQ(animator.overrideController().get(), overrides.get());
}

TEST(AnimatorSceneTest, ControllerAndClipsLoadFromASceneFile) {
    Engine engine;
    // The objects refer to assets that come later in the text, and the controller refers to clips
    // by name, so a clean load report also covers the resolving of those references.
    const auto result = SceneFile::LoadText(R"({
      "objects": [{"name": "Drill", "components": [{"type": "Animator", "controller": "@asset:drill"}],
                   "children": [{"name": "Tool"}]}],
      "assets": {
        "Hidden": {"type": "AnimationClip", "length": 1,
                   "curves": [{"path": "Tool", "property": "LocalScale", "keys": [{"time": 0, "value": [0, 0, 0]}]}]},
        "Shown": {"type": "AnimationClip", "length": 1,
                  "curves": [{"path": "Tool", "property": "LocalScale", "keys": [{"time": 0, "value": [1, 1, 1]}]}]},
        "drill": {"type": "AnimatorController",
                  "parameters": [{"name": "Show", "type": "Bool"}, {"name": "Hide", "type": "Bool", "defaultBool": true}],
                  "states": [{"name": "Hidden", "clip": "@asset:Hidden"}, {"name": "Shown", "clip": "@asset:Shown"}],
                  "transitions": [{"from": "Hidden", "to": "Shown", "duration": 0,
                                   "conditions": [{"parameter": "Show", "mode": "If"}, {"parameter": "Hide", "mode": "IfNot"}]}]}
      }})",
                                            engine.scene(), "drill.json");
    ASSERT_TRUE(result.ok()) << result.Report();
    auto* animator = engine.scene().Find("/Drill")->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    HeadlessDriver driver(engine);
    // Show alone is not enough: the transition also needs Hide to be false, and Hide defaults to
    // true. This fails if the loader drops defaultBool.
    animator->SetBool("Show", true);
    driver.RunFrames(1);
    EXPECT_TRUE(animator->currentState().IsName("Hidden")) << "Hide starts true";
    animator->SetBool("Hide", false);
    driver.RunFrames(1);
    EXPECT_EQ(engine.scene().Find("/Drill/Tool")->transform.localScale(), glm::vec3(1));
}

}  // namespace
}  // namespace tide
