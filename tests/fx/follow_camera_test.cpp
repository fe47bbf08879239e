/*
 * Checks a camera rig that snaps to its target plus an offset on being enabled, then eases after
 * it and holds still while the target is hidden. The rig stays inactive until its fields are set,
 * so that enabling it finds them filled.
 */
#include <gtest/gtest.h>

#include "fx/FollowCamera.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

using FollowCameraTest = tide::test::EngineTest;

TEST_F(FollowCameraTest, SitsAtItsOffsetWhenEnabledThenEasesAfterTheTargetAndWaitsWhileItIsHidden) {
    tide::SceneObject& player = Make("Player");
    player.transform.SetPosition({1, 0, 2});
    tide::SceneObject& rig = Make("Camera");
    rig.SetActive(false);
    auto& follow = rig.AddComponent<FollowCamera>();
    follow.target = tide::Ref<tide::SceneObject>(&player);
    follow.offset = {0, 9, -9};
    rig.SetActive(true);
    EXPECT_EQ(rig.transform.position(), glm::vec3(1, 9, -7));

    player.transform.SetPosition({5, 0, 2});
    Frames(3);
    const float early = rig.transform.position().x;
    EXPECT_GT(early, 1.2f) << "it has set off";
    EXPECT_LT(early, 4.0f) << "but not jumped there";
    tide::HeadlessDriver(engine).RunSeconds(1.5f);
    EXPECT_NEAR(rig.transform.position().x, 5, 0.02f);

    player.SetActive(false);
    // The target moves once hidden, so a rig still following would be well away from x = 5 after
    // 30 frames.
    player.transform.SetPosition({-20, 0, 2});
    Frames(30);
    EXPECT_NEAR(rig.transform.position().x, 5, 0.02f);
}

}  // namespace
}  // namespace raft
