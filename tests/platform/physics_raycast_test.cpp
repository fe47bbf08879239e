/*
 * Casts rays into small scenes built in code and checks which collider is hit, where and how far
 * away. Floor() supplies the ground where a test needs it; other objects are made in the test
 * itself. Many casts follow a move, a disable or a destroy with no frame between, so the query
 * itself has to see the current state. Each test reuses one RaycastHit, so a result left over from
 * an earlier cast would show up in the next check.
 */
#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

class PhysicsRaycastTest : public test::EngineTest {
protected:
    // A box whose top face is at y = 0, 10 x 10 wide.
    BoxCollider& Floor() {
        SceneObject& f = Make("Floor");
        // The centre sits half the box's height below zero, so the top is at -0.5 + 0.5 = 0; in x
        // and z the box runs from -5 to 5.
        f.transform.SetPosition({0, -0.5f, 0});
        auto& box = f.AddComponent<BoxCollider>();
        box.size = {10, 1, 10};
        return box;
    }
};

TEST_F(PhysicsRaycastTest, HitGivesColliderPointNormalAndDistance) {
    BoxCollider& floor = Floor();
    RaycastHit hit;
    // The direction has length 2, yet the distance must come back in world units: 5 from y = 5
    // down to the floor, not 2.5 direction lengths.
    ASSERT_TRUE(Physics::Raycast({1, 5, 2}, {0, -2, 0}, 10, hit)) << "the direction need not be a unit vector";
    EXPECT_EQ(hit.collider, &floor);
    EXPECT_EQ(hit.sceneObject().name, "Floor");
    EXPECT_NEAR(hit.distance, 5, 1e-4);
    EXPECT_NEAR(glm::distance(hit.point, glm::vec3(1, 0, 2)), 0, 1e-4);
    EXPECT_NEAR(glm::distance(hit.normal, glm::vec3(0, 1, 0)), 0, 1e-4);

    EXPECT_FALSE(Physics::Raycast({1, 5, 2}, {0, -1, 0}, 4.9f, hit)) << "too short";
    // The hit still held the floor from the first cast, so a miss has to clear it.
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_FALSE(Physics::Raycast({1, 5, 2}, {0, 1, 0}, 10, hit)) << "pointing away";
    EXPECT_FALSE(Physics::Raycast({1, 5, 2}, {0, 0, 0}, 10, hit)) << "no direction";
}

TEST_F(PhysicsRaycastTest, UnlimitedRayReachesAnythingAndTakesTheNearest) {
    Floor();
    // The farther ball is made first and lies on the same line, so the order of creation cannot
    // give the right answer by chance.
    SceneObject& far = Make("Far");
    far.transform.SetPosition({0, 2, 5000});
    far.AddComponent<SphereCollider>().radius = 1;
    SceneObject& near = Make("Near");
    near.transform.SetPosition({0, 2, 3000});
    near.AddComponent<SphereCollider>().radius = 1;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 2, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.sceneObject().name, "Near");
    // The near ball's surface is at 3000 - 1 = 2999. The tolerance is wider here because floats
    // are coarser at this size.
    EXPECT_NEAR(hit.distance, 2999, 1e-2);
    near.GetComponent<SphereCollider>()->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast({0, 2, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.sceneObject().name, "Far");
}

TEST_F(PhysicsRaycastTest, SeesTransformsAsTheyAreNowWithParentsScaleAndRotation) {
    SceneObject& parent = Make("Parent");
    parent.transform.SetLocalScale({2, 1, 1});
    parent.transform.SetLocalEulerAngles({0, 90, 0});  // the parent's x runs along world -z
    SceneObject& child = Make("Child", &parent);
    auto& box = child.AddComponent<BoxCollider>();
    box.center = {1, 0, 0};  // two units along world -z, the box four units long that way
    // Lets the world take in the old pose first, so that the move below leaves it out of date
    // unless the cast catches up.
    Frames(2);
    parent.transform.SetPosition({0, 0, 10});  // moved this frame, no physics step since
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, &box);
    // The box spans z from 10 - 2 - 1 = 7 to 10 - 2 + 1 = 9.
    EXPECT_NEAR(hit.distance, 7, 1e-3);
    // From the other side the ray meets the face at z = 9, and 20 - 9 = 11. The two casts together
    // pin both ends of the box.
    ASSERT_TRUE(Physics::Raycast({0, 0, 20}, {0, 0, -1}, hit));
    EXPECT_NEAR(hit.distance, 11, 1e-3);
}

TEST_F(PhysicsRaycastTest, IgnoresWhatItStartsInAndTriggersUnlessAsked) {
    Floor();
    SceneObject& zone = Make("Zone");
    zone.transform.SetPosition({0, 2, 0});
    auto& volume = zone.AddComponent<BoxCollider>();
    volume.isTrigger = true;
    SceneObject& body = Make("Body");
    body.transform.SetPosition({0, 6, 0});
    body.AddComponent<SphereCollider>().radius = 1;

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 6, 0}, {0, -1, 0}, hit)) << "from inside the body";
    EXPECT_EQ(hit.sceneObject().name, "Floor");
    ASSERT_TRUE(Physics::Raycast({0, 6, 0}, {0, -1, 0}, Physics::kInfinity, hit, QueryTriggers::Collide));
    EXPECT_EQ(hit.sceneObject().name, "Zone");
    // The zone is one unit high around y = 2, so its top is at 2.5 and 6 - 2.5 = 3.5.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3);
}

TEST_F(PhysicsRaycastTest, DestroyedColliderIsMissedAtOnce) {
    BoxCollider& floor = Floor();
    // No frame runs before the cast: the object must drop out of queries at the call, not when the
    // frame ends.
    Destroy(floor.sceneObject());
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
}

// An object's colliders are found through the object's one entry and then its own tree of them (a
// lone collider is the whole tree); both must follow colliders joining, moving and leaving.
TEST_F(PhysicsRaycastTest, FindsAnObjectsCollidersAsTheyJoinMoveAndLeave) {
    SceneObject& wall = Make("Wall");
    auto& back = wall.AddComponent<BoxCollider>();
    back.center = {0, 0, 5};
    RaycastHit hit;
    // Along +z through the object's x.
    const auto expect = [&](const char* step, const Collider* collider, float distance) {
        // The start follows the wall's x at each call, so sideways moves keep the ray on the wall
        // and only z changes the distance.
        const glm::vec3 from(wall.transform.position().x, 0, 0);
        const bool found = Physics::Raycast(from, {0, 0, 1}, 50, hit);
        EXPECT_EQ(found, collider != nullptr) << step;
        EXPECT_EQ(hit.collider, collider) << step;
        if (collider) EXPECT_NEAR(hit.distance, distance, 1e-3) << step;
    };
    expect("one collider", &back, 4.5f);
    wall.transform.SetPosition({3, 0, 0});
    expect("one collider, moved", &back, 4.5f);
    auto& front = wall.AddComponent<BoxCollider>();
    front.center = {0, 0, 3};
    expect("a second joins in front", &front, 2.5f);
    wall.transform.SetPosition({-3, 0, 2});
    // The front box is now centred at 2 + 3 = 5, its near face at 4.5.
    expect("the object moved", &front, 4.5f);
    front.center = {0, 0, -4};
    Frames(1);
    // The front box is centred at 2 - 4 = -2, behind the ray's start, which leaves the back one at
    // 2 + 5 - 0.5 = 6.5.
    expect("the front one moved behind the origin", &back, 6.5f);
    front.SetEnabled(false);
    wall.transform.SetPosition({6, 0, 3});
    expect("alone again, then moved", &back, 7.5f);
    back.SetEnabled(false);
    expect("none left", nullptr, 0);
    // Written while the collider is disabled; enabling it must use this value: 3 + 1 - 0.5 = 3.5.
    front.center = {0, 0, 1};
    front.SetEnabled(true);
    expect("the other one back, where its field put it", &front, 3.5f);
    back.SetEnabled(true);
    wall.transform.SetPosition({0, 0, -10});
    expect("both behind", nullptr, 0);
}

}  // namespace
}  // namespace tide
