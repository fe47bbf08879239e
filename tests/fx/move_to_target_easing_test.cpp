/*
 * Checks two ways of moving an object to a target. The component covers a fixed share of the
 * remaining distance each frame and destroys its object once it is near, or at once if it has no
 * target. AnimateFromTo instead builds a timed sequence that leaves the object on the target.
 */
#include <gtest/gtest.h>

#include "fx/MoveToTargetEasing.h"
#include "platform/anim/Tween.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

using MoveToTargetEasingTest = tide::test::EngineTest;

TEST_F(MoveToTargetEasingTest, WithoutATargetItDestroysItsObjectOnTheNextFrame) {
    tide::SceneObject& coin = Make("Coin");
    auto& m = coin.AddComponent<MoveToTargetEasing>();
    tide::Ref<tide::SceneObject> ref(&coin);
    Frames(2);
    EXPECT_TRUE(ref) << "does nothing until enabled";
    m.isEnabled = true;
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(MoveToTargetEasingTest, CoversAFixedShareOfTheDistanceEachFrameAndEndsWithinHalfAUnit) {
    tide::SceneObject& target = Make("Target");
    target.transform.SetPosition({10, 0, 0});
    tide::SceneObject& coin = Make("Coin");
    auto& m = coin.AddComponent<MoveToTargetEasing>();
    m.target = &target;
    m.isEnabled = true;
    tide::Ref<tide::SceneObject> ref(&coin);
    Frames(1);
    EXPECT_NEAR(coin.transform.position().x, 0.545f, 1e-3);
    // 10 x (1 - 0.0545)^n falls below 0.5 at n = 54.
    Frames(52);
    // After 53 frames about 0.51 is left, just outside the limit; the next frame leaves about 0.49
    // and ends it.
    EXPECT_TRUE(ref);
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(MoveToTargetEasingTest, AnimateFromToFollowsTheTargetAndLandsOnIt) {
    tide::SceneObject& from = Make("From");
    from.transform.SetPosition({0, 1, 0});
    tide::SceneObject& to = Make("To");
    to.transform.SetPosition({4, 3, 0});
    tide::SceneObject& coin = Make("Coin");
    tide::Sequence s = MoveToTargetEasing::AnimateFromTo(coin, from, to);
    EXPECT_EQ(coin.transform.position(), glm::vec3(0, 1, 0));
    EXPECT_TRUE(log.Contains("completed tween: "));
    EXPECT_TRUE(s.IsActive());
    float top = 0;
    for (int f = 0; f < 20; ++f) {
        Frames(1);
        top = std::max(top, coin.transform.position().y);
    }
    // Moved in mid-flight, so landing on the new place shows that the target is read during the
    // move and not just at its start.
    to.transform.SetPosition({-2, 3, 1});
    // 20 + 18 frames are 0.63 s, one frame short of the end.
    Frames(18);
    EXPECT_TRUE(s.IsActive());
    Frames(1);  // 0.65 s
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(coin.transform.position(), glm::vec3(-2, 3, 1));
    EXPECT_GT(top, 3.0f) << "y overshoots on the way up";
}

}  // namespace
}  // namespace raft
