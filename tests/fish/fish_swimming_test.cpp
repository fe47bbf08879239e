/*
 * Checks how a swimming fish moves, turns and chooses targets by running engine frames and reading
 * the component's fields between them. SetUp builds the scene before any frame has run, so a test
 * can still change poses, bounds or visibility first. Once the fish has been seen its picker
 * starts, and picks replace targetPosition. Pick times are compared with about a frame of slack,
 * as they land on frame boundaries.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <vector>

#include "fish/FishSwimming.h"
#include "platform/render/Camera.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/runtime/Time.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

// One fish with a small mesh below it, and an orthographic camera looking down +z at the origin that
// sees about five units around it.
class FishSwimmingTest : public tide::test::EngineTest {
protected:
    tide::SceneObject* camera = nullptr;
    tide::SceneObject* fish = nullptr;
    FishSwimming* swim = nullptr;

    void SetUp() override {
        camera = &Make("Camera");
        camera->transform.SetPosition({0, 0, -10});
        camera->AddComponent<tide::Camera>().orthographic = true;
        fish = &Make("Fish");
        tide::SceneObject& mesh = Make("Mesh", fish);
        mesh.AddComponent<tide::SkinnedMeshRenderer>().localBounds = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
        swim = &fish->AddComponent<FishSwimming>();
        swim->min = {-3, -3};
        swim->max = {3, 3};
    }
    // Frames until the target changes (at most `limit`); the game time of that frame, or -1.
    float NextPick(int limit = 600) {
        // The comparison is exact, so a pick equal to the current target goes unnoticed. The
        // default 600 frames are 10 seconds at 60 a second, longer than the 7-second maximum
        // period.
        const glm::vec3 before = swim->targetPosition;
        for (int i = 0; i < limit; ++i) {
            Frames(1);
            if (swim->targetPosition != before) return tide::Time::time();
        }
        return -1;
    }
    glm::vec3 Pos() const { return fish->transform.position(); }
};

TEST_F(FishSwimmingTest, AFishNeverSeenNeverMovesNorPicks) {
    // Off before the first frame, so the fish is never seen; 10 seconds is well past the 2-second
    // delay of a first pick.
    camera->SetActive(false);
    fish->transform.SetPosition({2, 0, 0});
    driver.RunSeconds(10);
    EXPECT_EQ(Pos(), glm::vec3(2, 0, 0));
    EXPECT_FALSE(swim->startedInvoke);
    EXPECT_FALSE(swim->isVisible);
    EXPECT_EQ(swim->targetPosition, glm::vec3(0));
}

TEST_F(FishSwimmingTest, SwimsAtItsSpeedTowardTheFirstTargetThenPicksAfterTwoSecondsAndAtAFixedPeriod) {
    fish->transform.SetPosition({1, 0, 0});
    Frames(1);  // the first frame finds the mesh and already swims
    const float seen = tide::Time::time();
    Frames(1);
    EXPECT_NEAR(Pos().x, 1 - 2 * 1.2f / 60, 1e-5f) << "straight toward (0, 0, 0) at 1.2 per second";
    const float first = NextPick();
    EXPECT_NEAR(first - seen, 2.0f, 1.5f / 60);
    const float second = NextPick();
    const float third = NextPick();
    const float period = second - first;
    EXPECT_GE(period, 3.0f - 1.0f / 60);
    EXPECT_LE(period, 7.0f + 1.0f / 60);
    EXPECT_NEAR(third - second, period, 1.5f / 60) << "the period is drawn once";
    const glm::vec3 p = swim->targetPosition;
    EXPECT_TRUE(p.x >= -3 && p.x <= 3 && p.y >= -3 && p.y <= 3) << p.x << "," << p.y;
    EXPECT_EQ(p.z, swim->zPosition);
}

TEST_F(FishSwimmingTest, OffScreenWhenThePickerFiresItPicksOnceMoreAndNeverAgain) {
    Frames(1);
    ASSERT_TRUE(swim->isVisible);
    camera->SetActive(false);
    const float last = NextPick(200);
    ASSERT_GT(last, 0) << "the last pick";
    // The 20 seconds below hold at least two periods of up to 7 seconds, so a picker still running
    // would move the target.
    const glm::vec3 settled = swim->targetPosition;
    camera->SetActive(true);
    driver.RunSeconds(20);
    EXPECT_EQ(swim->targetPosition, settled);
    EXPECT_TRUE(swim->startedInvoke);
    EXPECT_LT(glm::distance(Pos(), settled), 1e-5f) << "it still swims to its last target when seen";
}

TEST_F(FishSwimmingTest, WithMinEqualToMaxItComesToRestAndStopsTurning) {
    swim->min = swim->max = {1.5f, -0.5f};
    swim->zPosition = 0;
    driver.RunSeconds(2.1f);
    EXPECT_EQ(swim->targetPosition, glm::vec3(1.5f, -0.5f, 0));
    driver.RunSeconds(3);  // 1.58 units at 1.2 per second
    EXPECT_EQ(Pos(), glm::vec3(1.5f, -0.5f, 0)) << "lands exactly on the target";
    // The next 8 seconds outlast the longest period, so at least one pick falls inside. Target and
    // position then coincide, which leaves no direction to turn to.
    const glm::quat facing = fish->transform.rotation();
    driver.RunSeconds(8);  // more picks of the same point
    EXPECT_EQ(Pos(), glm::vec3(1.5f, -0.5f, 0));
    EXPECT_EQ(fish->transform.rotation(), facing);
}

TEST_F(FishSwimmingTest, TurnsAShareOfTheWayEachFrameWhateverTheDistance) {
    // Facing +z, the target straight along +x: the new heading is f + dt/2 (d - f), normalised.
    for (float distance : {1.0f, 4.0f}) {
        // Both passes start from the same pose, and together they end long before the first pick
        // at 2 seconds could replace the target set here.
        fish->transform.SetPosition({0, 0, 0});
        fish->transform.SetRotation({1, 0, 0, 0});
        swim->targetPosition = {distance, 0, 0};
        Frames(1);
        const float t = 0.5f / 60;
        // Measured after the frame, because the fish moves before it turns: at distance 1 it has
        // swum 0.02, so d is (0.98, 0, 0) and x becomes 0.98 / 120 = 0.0082 before normalising.
        const glm::vec3 d = swim->targetPosition - Pos();
        const glm::vec3 expected = glm::normalize(glm::vec3(0, 0, 1) + t * (d - glm::vec3(0, 0, 1)));
        EXPECT_LT(glm::distance(fish->transform.forward(), expected), 1e-4f) << distance;
    }
}

}  // namespace
}  // namespace raft
