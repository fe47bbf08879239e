/*
 * Checks a child that moves towards its parent's origin by 0.1 a frame, whatever the frame rate,
 * and can shrink on the way. Distances are in the parent's space.
 */
#include <gtest/gtest.h>

#include "fx/MoveToTarget.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

using MoveToTargetTest = tide::test::EngineTest;

TEST_F(MoveToTargetTest, StepIsPerFrameSoTheFrameRateSetsTheSpeed) {
    for (float fps : {30.0f, 60.0f}) {
        tide::SceneObject& parent = Make("Catcher");
        tide::SceneObject& fish = Make("Fish", &parent);
        fish.transform.SetLocalPosition({100, 0, 0});
        fish.AddComponent<MoveToTarget>();
        tide::HeadlessDriver(engine, fps).RunSeconds(1);
        // One second is 30 or 60 steps, which leaves x at 97 or 94.
        EXPECT_NEAR(fish.transform.localPosition().x, 100 - fps * 0.1f, 1e-3) << fps << " fps";
        tide::Destroy(parent);
        Frames(1);
    }
}

TEST_F(MoveToTargetTest, StopsOnTheParentsOriginAndShrinksWhenAsked) {
    tide::SceneObject& parent = Make("Player");
    parent.transform.SetPosition({5, 5, 5});
    tide::SceneObject& coin = Make("Coin", &parent);
    coin.transform.SetLocalPosition({0.25f, 0, 0});
    coin.AddComponent<MoveToTarget>().scale = true;
    Frames(1);
    EXPECT_NEAR(coin.transform.localScale().x, 1 - (1.0f / 60) * (1 / 1.5f) * 8, 1e-5);
    // From 0.25 the steps give 0.15, 0.05 and then 0: the last one is cut short instead of passing
    // the origin to -0.05.
    Frames(2);
    EXPECT_EQ(coin.transform.localPosition(), glm::vec3(0));
    Frames(1);
    EXPECT_EQ(coin.transform.localPosition(), glm::vec3(0));
}

}  // namespace
}  // namespace raft
