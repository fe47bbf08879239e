/*
 * Checks that a component moves its object to a world-space point at constant speed and finds the
 * skinned mesh among its children by itself.
 */
#include <gtest/gtest.h>

#include "fx/WorldMoveToTarget.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

using WorldMoveToTargetTest = tide::test::EngineTest;

TEST_F(WorldMoveToTargetTest, GlidesAtItsSpeedInWorldSpaceAndStopsOnThePoint) {
    tide::SceneObject& parent = Make("Parent");
    parent.transform.SetPosition({0, 10, 0});
    // With this scale, steps taken in local space would cover three times the distance.
    parent.transform.SetLocalScale(glm::vec3(3));
    tide::SceneObject& o = Make("Mover", &parent);
    auto& skin = Make("Mesh", &o).AddComponent<tide::SkinnedMeshRenderer>();
    auto& m = o.AddComponent<WorldMoveToTarget>();
    m.targetPosition = {1, 10, 0};
    Frames(1);
    EXPECT_EQ(m.skin.get(), &skin) << "found on the first frame";
    Frames(118);
    // 119 frames of 0.5 / 60 reach about 0.992; frame 120 completes the unit.
    EXPECT_NEAR(o.transform.position().x, 119 * 0.5f / 60, 1e-4);
    Frames(1);  // 2 s
    EXPECT_NEAR(o.transform.position().x, 1, 1e-5);
    Frames(5);
    EXPECT_EQ(o.transform.position(), glm::vec3(1, 10, 0));
}

}  // namespace
}  // namespace raft
