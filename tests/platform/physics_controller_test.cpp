#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld3D.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

constexpr float kGravity = -9.81f;
constexpr float kFrame = 1.0f / 60.0f;

// Walks along `direction` every frame and falls under gravity, as the raft walker does: one move
// for the walk, one for the vertical velocity, which is zeroed while grounded.
class Walker : public Behaviour {
public:
    glm::vec3 direction{0};
    float speed = 2;
    float velocityY = 0;
    std::vector<float> heights;  // the capsule's height after each frame
    std::vector<bool> grounded;  // grounded at the start of each frame
    std::vector<ControllerHit> hits;

    void Update() override {
        auto& c = *GetComponent<CharacterController>();
        grounded.push_back(c.isGrounded());
        if (c.isGrounded() && velocityY < 0) velocityY = 0;
        c.Move(direction * kFrame * speed);
        velocityY += kGravity * kFrame;
        c.Move(glm::vec3(0, velocityY * kFrame, 0));
        heights.push_back(transform().position().y);
    }
    void OnControllerColliderHit(const ControllerHit& hit) override { hits.push_back(hit); }
};

class PhysicsControllerTest : public test::EngineTest {
protected:
    // A solid box with its top face at `top`, spanning x from x0 to x1.
    SceneObject& Block(const std::string& name, float x0, float x1, float top, float depth = 1) {
        SceneObject& o = Make(name);
        o.transform.SetPosition({(x0 + x1) / 2, top - depth / 2, 0});
        o.AddComponent<BoxCollider>().size = {x1 - x0, depth, 20};
        return o;
    }
    // A capsule 2 high, radius 0.5, whose object sits at its feet (centre one unit up).
    CharacterController& Capsule(const glm::vec3& feet) {
        SceneObject& o = Make("Player");
        o.transform.SetPosition(feet);
        auto& c = o.AddComponent<CharacterController>();
        c.center = {0, 1, 0};
        return c;
    }
};

TEST_F(PhysicsControllerTest, WalksOffAnEdgeFallsUnderGravityAndLandsGrounded) {
    Block("Raft", -5, 5, 0);
    Block("Seabed", 5, 40, -3);
    CharacterController& c = Capsule({3, 0.05f, 0});
    auto& w = c.sceneObject().AddComponent<Walker>();
    Frames(10);
    EXPECT_TRUE(c.isGrounded());
    const float standing = c.transform().position().y;
    EXPECT_NEAR(standing, c.skinWidth, 2e-3) << "rests a skin above the floor";
    for (std::size_t i = 5; i < w.grounded.size(); ++i) EXPECT_TRUE(w.grounded[i]) << "no flicker, frame " << i << " height " << w.heights[i];

    w.direction = {1, 0, 0};
    // Walk until the capsule has left the raft (its radius is past x = 5), counting frames in the air.
    int frames = 0;
    while (c.transform().position().x < 5.5f && frames < 200) {
        Frames(1);
        ++frames;
    }
    ASSERT_LT(frames, 200);
    w.heights.clear();
    w.grounded.clear();
    const float top = c.transform().position().y;
    const float vy0 = w.velocityY;
    Frames(20);
    EXPECT_FALSE(c.isGrounded());
    // In the air the height follows the walker's own integration exactly: nothing else touches it.
    float y = top, vy = vy0;
    for (int i = 0; i < 20; ++i) {
        vy += kGravity * kFrame;
        y += vy * kFrame;
        EXPECT_NEAR(w.heights[static_cast<std::size_t>(i)], y, 1e-3) << "frame " << i;
    }
    Frames(60);
    EXPECT_TRUE(c.isGrounded());
    EXPECT_NEAR(c.transform().position().y, -3 + c.skinWidth, 2e-3);
    EXPECT_LE(w.velocityY, 0);
    EXPECT_GT(w.velocityY, 2 * kGravity * kFrame) << "the vertical velocity was zeroed on landing";
    ASSERT_FALSE(w.hits.empty());
    const ControllerHit& last = w.hits.back();
    EXPECT_EQ(last.sceneObject().name, "Seabed");
    EXPECT_NEAR(last.point.y, -3, 1e-2);
    EXPECT_NEAR(glm::distance(last.normal, glm::vec3(0, 1, 0)), 0, 1e-3);
    EXPECT_EQ(last.controller, &c);
}

// The sweeps meet an object's colliders through its tree, as they leave it, rejoin it and move with it.
// The capsule stands over the floor's edge, where only the swept shape's bounds reach the boxes.
TEST_F(PhysicsControllerTest, LandsOnWhicheverOfAnObjectsCollidersIsUnderIt) {
    SceneObject& floor = Make("Floor");
    auto& upper = floor.AddComponent<BoxCollider>();
    upper.size = {10, 1, 10};
    upper.center = {0, -0.5f, 0};  // its top at 0
    auto& lower = floor.AddComponent<BoxCollider>();
    lower.size = {10, 1, 10};
    lower.center = {0, -2.5f, 0};  // its top at -2
    CharacterController& c = Capsule({5.2f, 0.05f, 0});
    c.sceneObject().AddComponent<Walker>();
    Frames(10);
    EXPECT_TRUE(c.isGrounded());
    const float onEdge = c.transform().position().y;  // its lower cap rests on the edge
    EXPECT_LT(onEdge, 0);
    EXPECT_GT(onEdge, -0.1f);
    upper.SetEnabled(false);
    Frames(60);
    EXPECT_TRUE(c.isGrounded());
    EXPECT_NEAR(c.transform().position().y, -2 + onEdge, 2e-3) << "fell to the one left";
    floor.transform.SetPosition({0, -3, 0});
    upper.SetEnabled(true);
    Frames(60);
    EXPECT_TRUE(c.isGrounded());
    EXPECT_NEAR(c.transform().position().y, -3 + onEdge, 2e-3) << "landed on the one that came back";
}

TEST_F(PhysicsControllerTest, SlidesAlongAWallKeepingTheMotionAlongIt) {
    SceneObject& wall = Make("Wall");
    wall.transform.SetPosition({2, 0, 0});
    wall.AddComponent<BoxCollider>().size = {1, 10, 40};  // its face at x = 1.5
    CharacterController& c = Capsule({0, 0, 0});
    const CollisionFlags flags = c.Move({2, 0, 3});
    EXPECT_EQ(flags, CollisionFlags::Sides);
    EXPECT_FALSE(c.isGrounded());
    const glm::vec3 p = c.transform().position();
    EXPECT_NEAR(p.x, 1.5f - c.radius - c.skinWidth, 2e-3);
    EXPECT_NEAR(p.z, 3, 2e-3) << "all of the motion along the wall survives";
    EXPECT_NEAR(p.y, 0, 1e-4);
    // Straight into it: no further.
    c.Move({1, 0, 0});
    EXPECT_NEAR(c.transform().position().x, p.x, 1e-3);
}

// Two walls meeting at an angle; the capsule is pushed into their corner again and again.
struct Corner {
    const char* name;
    float halfAngle;  // degrees between each wall and the line the capsule pushes along
};
void PrintTo(const Corner& p, std::ostream* os) { *os << p.name; }

class PhysicsControllerCornerTest : public PhysicsControllerTest, public ::testing::WithParamInterface<Corner> {};

TEST_P(PhysicsControllerCornerTest, PushingIntoACornerNeverPassesAWall) {
    const float a = glm::radians(GetParam().halfAngle);
    // Walls through the point (0, 0, 5), leaning either side of +z.
    for (int side : {-1, 1}) {
        SceneObject& w = Make(side < 0 ? "Left" : "Right");
        const glm::vec3 along(side * std::sin(a), 0, -std::cos(a));  // from the apex back towards the capsule
        const glm::vec3 inward(std::cos(a) * -side, 0, -std::sin(a));
        w.transform.SetPosition(glm::vec3(0, 0, 5) + along * 5.0f - inward * 0.5f);
        w.transform.SetForward(along);
        w.AddComponent<BoxCollider>().size = {1, 10, 10};
    }
    CharacterController& c = Capsule({0, -1, 0});
    for (int i = 0; i < 120; ++i) {
        c.Move({0.3f * std::sin(i * 0.7f), 0, 0.25f});
        const glm::vec3 p = c.transform().position();
        for (int side : {-1, 1}) {
            // Signed distance of the capsule's axis from each wall's face, on the inner side.
            const glm::vec3 inward(std::cos(a) * -side, 0, -std::sin(a));
            const float d = glm::dot(p - glm::vec3(0, 0, 5), inward);
            ASSERT_GT(d, c.radius - 1e-3f) << "move " << i << " went into the " << (side < 0 ? "left" : "right") << " wall";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsControllerCornerTest,
                         ::testing::Values(Corner{"Square", 45}, Corner{"Narrow", 20}, Corner{"Wide", 70}),
                         [](const ::testing::TestParamInfo<Corner>& i) { return std::string(i.param.name); });

// What walking into something low or sloped does with the default step offset (0.3) and slope limit (45).
struct Obstacle {
    const char* name;
    float height;  // a step this high, or
    float slope;   // a ramp this steep (degrees), when height is 0
    bool climbs;
};
void PrintTo(const Obstacle& p, std::ostream* os) { *os << p.name; }

class PhysicsControllerObstacleTest : public PhysicsControllerTest, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(PhysicsControllerObstacleTest, ClimbsWhatTheStepOffsetAndSlopeLimitAllow) {
    const Obstacle& o = GetParam();
    Block("Floor", -10, 30, 0);
    if (o.height > 0) {
        Block("Step", 2, 30, o.height, o.height);
    } else {
        SceneObject& ramp = Make("Ramp");
        const float t = glm::radians(o.slope);
        // A slab whose top face rises from the floor at x = 2.
        ramp.transform.SetLocalEulerAngles({0, 0, o.slope});
        const glm::vec3 up(-std::sin(t), std::cos(t), 0);
        const glm::vec3 along(std::cos(t), std::sin(t), 0);
        ramp.transform.SetPosition(glm::vec3(2, 0, 0) + along * 10.0f - up * 0.5f);
        ramp.AddComponent<BoxCollider>().size = {20, 1, 20};
    }
    CharacterController& c = Capsule({0, 0.05f, 0});
    auto& w = c.sceneObject().AddComponent<Walker>();
    Frames(5);
    w.direction = {1, 0, 0};
    Frames(150);  // five units' walk
    const glm::vec3 p = c.transform().position();
    if (o.climbs) {
        EXPECT_GT(p.x, 3.5f);
        EXPECT_GT(p.y, 0.1f);
        EXPECT_TRUE(c.isGrounded());
    } else {
        EXPECT_LT(p.x, 2.0f);
        EXPECT_LT(p.y, 0.1f);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsControllerObstacleTest,
                         ::testing::Values(Obstacle{"LowStep", 0.2f, 0, true}, Obstacle{"HighStep", 0.5f, 0, false},
                                           Obstacle{"GentleRamp", 0, 30, true}, Obstacle{"SteepRamp", 0, 60, false}),
                         [](const ::testing::TestParamInfo<Obstacle>& i) { return std::string(i.param.name); });

class Counter : public Behaviour {
public:
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

TEST_F(PhysicsControllerTest, SetsOffTriggersAsItMovesAndStopsRays) {
    SceneObject& zone = Make("Coins");
    zone.transform.SetPosition({4, 1, 0});
    auto& box = zone.AddComponent<BoxCollider>();
    box.isTrigger = true;
    auto& counter = zone.AddComponent<Counter>();
    CharacterController& c = Capsule({0, 0, 0});
    HeadlessDriver steps(engine, 50);
    steps.RunFrames(2);
    c.Move({3.2f, 0, 0});  // the capsule now reaches x = 3.7, into the volume (from 3.5)
    EXPECT_EQ(counter.enters, 0) << "found at the next physics step";
    steps.RunFrames(1);
    EXPECT_EQ(counter.enters, 1);

    RaycastHit hit;
    ASSERT_TRUE(engine.System<PhysicsWorld3D>().Raycast({-5, 1, 0}, {1, 0, 0}, 20, hit));
    EXPECT_EQ(hit.collider, &c);
    EXPECT_NEAR(hit.point.x, 3.2f - 0.5f, 1e-3);
}

TEST_F(PhysicsControllerTest, MoveOnADisabledControllerIsAnErrorAndMovesNothing) {
    CharacterController& c = Capsule({0, 0, 0});
    c.SetEnabled(false);
    EXPECT_EQ(c.Move({1, 0, 0}), CollisionFlags::None);
    c.Move({1, 0, 0});
    EXPECT_EQ(c.transform().position(), glm::vec3(0));
    EXPECT_EQ(log.Count(LogLevel::Error, "/Player:CharacterController: Move called while the controller is disabled"), 1);
    c.SetEnabled(true);
    c.Move({0, 0, NAN});
    EXPECT_EQ(c.transform().position(), glm::vec3(0));
    EXPECT_EQ(log.Count(LogLevel::Error, "is not a number"), 1);
}

TEST_F(PhysicsControllerTest, PushedOutOfWhatMovedIntoIt) {
    Block("Floor", -10, 10, 0);
    CharacterController& c = Capsule({0, 0.05f, 0});
    SceneObject& crate = Make("Crate");
    crate.AddComponent<BoxCollider>().size = {1, 1, 1};
    crate.transform.SetPosition({0.6f, 1, 0});  // overlaps the capsule by 0.4
    c.Move({0, -0.1f, 0});
    const glm::vec3 p = c.transform().position();
    EXPECT_LT(p.x, 0.1f - 0.5f + 1e-3f);
    EXPECT_NEAR(p.y, c.skinWidth, 2e-3);
    EXPECT_TRUE(c.isGrounded());
}

}  // namespace
}  // namespace tide
