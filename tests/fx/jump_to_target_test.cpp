/*
 * Checks a jump that starts when a flag is raised, carries its object to the target in one second
 * and then destroys it, showing a given prefab object on landing. The prefab counts only if it is
 * set before the jump starts.
 */
#include <gtest/gtest.h>

#include "fx/JumpToTarget.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

class JumpToTargetTest : public tide::test::EngineTest {
protected:
    tide::SceneObject& target = [this]() -> tide::SceneObject& {
        tide::SceneObject& t = Make("SellPoint");
        t.transform.SetPosition({4, 0, 2});
        return t;
    }();
    tide::SceneObject& hidden = [this]() -> tide::SceneObject& {
        tide::SceneObject& h = Make("AquariumFish");
        h.SetActive(false);
        return h;
    }();
    tide::SceneObject& bubble = Make("Bubble");
    // The references are bound in the order they are declared, so the target and the bubble must
    // stand above this one.
    JumpToTarget& jump = [this]() -> JumpToTarget& {
        auto& j = bubble.AddComponent<JumpToTarget>();
        j.target = &target;
        return j;
    }();
};

TEST_F(JumpToTargetTest, JumpsOnceEnabledLandsAfterItsDurationAndRemovesItsObject) {
    // The reference turns false when the bubble is destroyed, so it can be asked after the object
    // is gone.
    tide::Ref<tide::SceneObject> ref(&bubble);
    Frames(3);
    EXPECT_EQ(bubble.transform.position(), glm::vec3(0)) << "waits for isEnabled";
    jump.isEnabled = true;
    Frames(1);  // starts the jump
    EXPECT_FALSE(jump.isEnabled);
    float top = 0;
    for (int f = 0; f < 59; ++f) {
        Frames(1);
        top = std::max(top, bubble.transform.position().y);
    }
    EXPECT_TRUE(ref);
    EXPECT_NEAR(top, 2, 1e-3) << "one hop of jumpForce";
    // Progress along x is even: 59 of 60 frames cover 3.93 of the 4 units.
    EXPECT_NEAR(bubble.transform.position().x, 4 * 59.0f / 60, 1e-3);
    Frames(1);  // one second after the start
    EXPECT_FALSE(ref);
    EXPECT_FALSE(hidden.activeSelf());
}

TEST_F(JumpToTargetTest, ShowsThePrefabSetBeforeTheJump) {
    jump.prefab = &hidden;
    jump.isEnabled = true;
    // One frame starts the jump and 60 carry it out.
    Frames(61);
    EXPECT_TRUE(hidden.activeSelf());
}

TEST_F(JumpToTargetTest, APrefabSetDuringTheJumpIsNotShownButTheObjectStillGoes) {
    tide::Ref<tide::SceneObject> ref(&bubble);
    jump.isEnabled = true;
    Frames(10);
    jump.prefab = &hidden;
    Frames(51);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(hidden.activeSelf());
}

}  // namespace
}  // namespace raft
