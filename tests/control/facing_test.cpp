/*
 * Checks three behaviours that turn or place an object: one looks at a marker placed from the
 * joystick input, one copies a target's pose, and one turns a label to the camera. Input goes
 * straight through the static joystick event, so no finger or joystick object is needed. The
 * marker and the first turn are checked right after that call, whereas drifting back, following
 * and facing need frames to pass.
 */
#include <gtest/gtest.h>

#include "control/JoystickControler.h"
#include "control/LookCamera.h"
#include "control/RotationToward.h"
#include "control/SetPositionAndRotation.h"
#include "platform/render/Camera.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace raft::test {
namespace {

class FacingTest : public tide::test::EngineTest {
protected:
    static glm::vec3 Forward(const tide::SceneObject& o) { return o.transform.rotation() * glm::vec3(0, 0, 1); }
    static void Announce(glm::vec2 input) { JoystickControler::GetJoystick(input, false); }
};

// A body that looks at a marker placed from the input; it rests facing +x.
class RotationTowardTest : public FacingTest {
protected:
    tide::SceneObject& sub = Make("Sub");
    tide::SceneObject& marker = Make("Marker");
    // Declared after sub and marker because members are initialised in that order and the lambda
    // refers to both. The references and numbers are filled in while the batch is still open.
    RotationToward& toward = [this]() -> RotationToward& {
        tide::Scene::Batch batch(scene());
        auto& r = Make("Steering").AddComponent<RotationToward>();
        r.sub1 = tide::Ref(sub);
        r.targetObject = tide::Ref(marker);
        r.rotationAdjuster = {10, 10, 5};
        r.defaultRotation = {0, 90, 0};
        return r;
    }();
};

TEST_F(RotationTowardTest, ADiagonalInputTurnsAtOnceAndTheBodyDriftsBack) {
    Frames(1);
    Announce({0.7f, 0.7f});
    // No frame has run since the input: 0.7 * 10 gives 7 for x and y, and z is the adjuster's 5 as
    // it stands.
    EXPECT_EQ(marker.transform.position(), glm::vec3(7, 7, 5));
    EXPECT_EQ(toward.currentPosition, glm::vec3(7, 7, 5));
    EXPECT_NEAR(glm::dot(Forward(sub), glm::normalize(glm::vec3(7, 7, 5))), 1, 1e-5) << "faces the marker";

    // 180 degrees a second back to rest: 30 degrees in 10 frames, never past it.
    const float away = tide::AngleBetween(sub.transform.rotation(), tide::QuatFromEuler({0, 90, 0}));
    // At 60 frames a second, 180 / 60 is 3 degrees a frame. The 60 frames further down allow 180
    // degrees, enough from any starting angle.
    Frames(10);
    EXPECT_NEAR(tide::AngleBetween(sub.transform.rotation(), tide::QuatFromEuler({0, 90, 0})), away - 30, 0.05f);
    Frames(60);
    EXPECT_NEAR(tide::AngleBetween(sub.transform.rotation(), tide::QuatFromEuler({0, 90, 0})), 0, 0.01f);
}

TEST_F(RotationTowardTest, InputsInsideTheDeadZoneAreIgnored) {
    Frames(1);
    // One axis smaller than 0.01 in size drops the whole input: (1, 0) is a full push, yet its y
    // is 0.
    for (glm::vec2 input : {glm::vec2(1, 0), glm::vec2(0.005f, -0.9f), glm::vec2(0, 0), glm::vec2(-0.0099f, 0.5f)}) {
        Announce(input);
        EXPECT_EQ(marker.transform.position(), glm::vec3(0)) << input.x << ", " << input.y;
    }
    Announce({-0.01f, 3});
    EXPECT_EQ(marker.transform.position(), glm::vec3(-0.01f * 10, 10, 5)) << "the edge counts; beyond 1 is limited";
}

TEST_F(RotationTowardTest, TwoEnablesMakeOneSubscription) {
    // Were a second handler added here, the single disable below could leave one behind, and the
    // marker would still move to (7, 7, 5).
    toward.OnEnable();  // again, without a disable between
    EXPECT_TRUE(toward.listenerAdded);
    toward.SetEnabled(false);
    EXPECT_FALSE(toward.listenerAdded);
    Announce({0.7f, 0.7f});
    EXPECT_EQ(marker.transform.position(), glm::vec3(0)) << "no second handler stayed behind";
    toward.SetEnabled(true);
    Announce({0.7f, 0.7f});
    EXPECT_EQ(marker.transform.position(), glm::vec3(7, 7, 5));
}

TEST_F(FacingTest, AFollowerMatchesAMovingTargetEveryFrame) {
    auto& target = Make("Target");
    auto& follower = Make("Follower");
    {
        tide::Scene::Batch batch(scene());
        follower.AddComponent<SetPositionAndRotation>().targetObject = tide::Ref(target);
    }
    for (int i = 0; i < 5; ++i) {
        target.transform.SetPosition({float(i), 2.0f * i, -1});
        target.transform.SetRotation(tide::QuatFromEuler({0, 20.0f * i, 10}));
        Frames(1);
        EXPECT_EQ(follower.transform.position(), target.transform.position());
        EXPECT_NEAR(tide::AngleBetween(follower.transform.rotation(), target.transform.rotation()), 0, 1e-3);
    }
}

TEST_F(FacingTest, ALabelFacesTheViewCamera) {
    auto& label = Make("Label");
    label.AddComponent<LookCamera>();
    Frames(1);
    EXPECT_EQ(log.Count(tide::LogLevel::Warning, "no live camera"), 1) << "said once, with nothing to face";
    auto& camera = Make("Camera");
    camera.transform.SetPosition({0, 10, -10});
    camera.AddComponent<tide::Camera>();
    label.transform.SetPosition({2, 0, 0});
    Frames(2);
    // From the label at (2, 0, 0) to the camera at (0, 10, -10) is (-2, 10, -10), and the label's
    // own +z has to point along it.
    EXPECT_NEAR(glm::dot(Forward(label), glm::normalize(glm::vec3(-2, 10, -10))), 1, 1e-5);
    EXPECT_EQ(log.Count(tide::LogLevel::Warning, "no live camera"), 1);
}

}  // namespace
}  // namespace raft::test
