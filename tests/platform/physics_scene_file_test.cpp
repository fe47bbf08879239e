/*
 * Loads one scene from JSON text and checks that the named fields arrive in the 3D and 2D physics
 * components. Rays and the collider count come straight after the load, with no frame run, which
 * shows that the colliders already exist with the loaded shapes. Values that a ray cannot show are
 * then read from the components, found by their object's path.
 */
#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld3D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/physics/SphereCollider.h"
#include "platform/reflect/SceneFile.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

using PhysicsSceneFileTest = test::EngineTest;

// The names a designer writes in a scene file reach the physics components, and the colliders are
// built from them before anything runs.
TEST_F(PhysicsSceneFileTest, FieldsLoadByTheirNames) {
    const SceneLoadResult r = SceneFile::LoadText(R"({"objects": [
        {"name": "Water", "position": [0, -5, 0], "components": [
            {"type": "BoxCollider", "size": [40, 2, 8], "center": [0, 1, 0], "isTrigger": true}]},
        {"name": "Player", "components": [
            {"type": "CharacterController", "height": 1.8, "radius": 0.4, "slopeLimit": 50, "stepOffset": 0.25,
             "skinWidth": 0.03, "center": [0, 0.9, 0]}]},
        {"name": "Rope", "components": [{"type": "CapsuleCollider", "radius": 0.1, "height": 3, "direction": 0,
                                          "enabled": false}]},
        {"name": "Buoy", "components": [{"type": "SphereCollider", "radius": 0.7}]},
        {"name": "Submarine", "components": [
            {"type": "Rigidbody2D", "bodyType": "Kinematic", "simulated": false, "gravityScale": 0, "mass": 3,
             "linearDrag": 0.5, "angularDrag": 1, "freezeRotation": true},
            {"type": "CircleCollider2D", "radius": 1.5, "offset": [0, 0.5]}]}]})",
                                                  scene());
    ASSERT_TRUE(r.ok()) << r.Report();

    RaycastHit hit;
    // At x = 0 the ray passes the player, the buoy and the water, and the player is highest: 0.9 +
    // 1.8 / 2 = 1.8 against 0.7 for the buoy's top.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, Physics::kInfinity, hit, QueryTriggers::Collide));
    EXPECT_EQ(hit.sceneObject().name, "Player");
    EXPECT_NEAR(hit.point.y, 1.8f, 1e-3) << "the capsule's top, from height and center";
    // At x = 5 the player and the buoy are out of the way, which leaves the water, 40 wide. Its
    // top is at -5 + 1 + 2 / 2 = -3.
    ASSERT_TRUE(Physics::Raycast({5, 10, 0}, {0, -1, 0}, Physics::kInfinity, hit, QueryTriggers::Collide));
    EXPECT_EQ(hit.sceneObject().name, "Water");
    EXPECT_NEAR(hit.point.y, -3, 1e-3);
    EXPECT_FALSE(Physics::Raycast({5, 10, 0}, {0, -1, 0}, hit)) << "a trigger unless asked";
    // Water, Player and Buoy; the submarine's 2D collider is not counted in this world.
    EXPECT_EQ(engine.System<PhysicsWorld3D>().colliderCount(), 3u) << "the disabled rope stays out";

    const auto& c = *scene().Find("/Player")->GetComponent<CharacterController>();
    EXPECT_EQ(c.slopeLimit, 50);
    EXPECT_EQ(c.stepOffset, 0.25f);
    EXPECT_EQ(c.skinWidth, 0.03f);
    // A disabled component still gets its fields from the file.
    EXPECT_EQ(scene().Find("/Rope")->GetComponent<CapsuleCollider>()->direction, 0);
    const auto& body = *scene().Find("/Submarine")->GetComponent<Rigidbody2D>();
    // The file gives the body type as text, which has to become the enum value.
    EXPECT_EQ(body.bodyType, RigidbodyType2D::Kinematic);
    EXPECT_FALSE(body.simulated);
    EXPECT_EQ(body.mass, 3);
    EXPECT_TRUE(body.freezeRotation);
    // A two-number array fills a 2D vector.
    EXPECT_EQ(scene().Find("/Submarine")->GetComponent<CircleCollider2D>()->offset, glm::vec2(0, 0.5f));
}

}  // namespace
}  // namespace tide
