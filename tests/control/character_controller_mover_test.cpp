/*
 * Checks CharacterControllerMover on a small raft scene with real colliders, gravity and an
 * animator. Stick announces a joystick value, the walker stores it as its direction, and the
 * following frames turn it into movement, body rotation and animator parameters. The tests step
 * frame by frame and compare positions and velocities with values worked out by hand. They also
 * cover freezing, falling, jumping and listening only while enabled.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <string>

#include "control/CharacterControllerMover.h"
#include "control/JoystickControler.h"
#include "inventory/InventorySystem.h"
#include "platform/reflect/SceneFile.h"
#include "support/EngineFixture.h"

namespace raft::test {
namespace {

// Must match the driver's rate of 60 frames a second; the expected steps and gravity changes are
// built from it.
constexpr float kFrame = 1.0f / 60.0f;

// A raft deck 10 wide with its top at y = 0, a sea floor 3 below it reaching out to the right, and
// the player standing on the deck facing +z: capsule at its feet, a body to turn, an animator with
// the two parameters the walker writes.
const char* kRaftScene = R"({
  "objects": [
    {"name": "Managers", "components": [{"type": "InventorySystem"}]},
    {"name": "Deck", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 20]}]},
    {"name": "SeaFloor", "position": [22.5, -3.5, 0], "components": [{"type": "BoxCollider", "size": [35, 1, 20]}]},
    {"name": "Player", "position": [0, 0.05, 0], "components": [
        {"type": "CharacterController", "center": [0, 1, 0]},
        {"type": "Animator", "controller": "@asset:player"},
        {"type": "CharacterControllerMover", "lookObject": "@/Player/Body", "animator": "@/Player:Animator"}],
     "children": [{"name": "Body", "position": [0, 1, 0]}]}],
  "assets": {"player": {"type": "AnimatorController",
      "parameters": [{"name": "speed", "type": "Float"}, {"name": "isCarrying", "type": "Bool"}]}}})";

class WalkerTest : public tide::test::EngineTest {
protected:
    void SetUp() override {
        const tide::SceneLoadResult r = tide::SceneFile::LoadText(kRaftScene, scene(), "raft.json");
        // The asserts here are fatal, so a failed load ends SetUp before player is dereferenced
        // and the test body is skipped.
        ASSERT_TRUE(r.ok()) << r.Report();
        player = scene().Find("/Player");
        walker = player->GetComponent<CharacterControllerMover>();
        animator = player->GetComponent<tide::Animator>();
        body = &scene().Find("/Player/Body")->transform;
        Frames(10);  // settle on the deck
        ASSERT_TRUE(walker->groundedPlayer);
    }
    // What the joystick would announce.
    static void Stick(glm::vec2 d) { JoystickControler::GetJoystick(d, false); }
    glm::vec3 Position() const { return player->transform.position(); }

    // Plain pointers into the scene, looked up again for each test by SetUp; the fixture does not
    // own them.
    tide::SceneObject* player = nullptr;
    CharacterControllerMover* walker = nullptr;
    tide::Animator* animator = nullptr;
    tide::Transform* body = nullptr;
};

TEST_F(WalkerTest, FullDeflectionRightWalksPlusXTurnsTheBodyAndRaisesSpeed) {
    EXPECT_NEAR(body->forward().z, 1, 1e-5f);
    Stick({1, 0});
    EXPECT_EQ(walker->direction, glm::vec3(1, 0, 0));

    // Facing is compared with the body's measured direction of the frame before, so small errors
    // do not add up. The first frame mixes (0, 0, 1) to (0.75, 0, 0.25) before normalising.
    glm::vec3 forward = body->forward();
    float speed = 0;
    for (int frame = 0; frame < 4; ++frame) {
        const glm::vec3 before = Position();
        Frames(1);
        const glm::vec3 step = Position() - before;
        EXPECT_NEAR(step.x, 2 * kFrame, 1e-4f) << "frame " << frame;
        EXPECT_NEAR(step.z, 0, 1e-5f);
        EXPECT_NEAR(step.y, 0, 1e-3f) << "stays on the deck";
        // Three quarters of the way, as a vector, towards +x.
        const glm::vec3 expected = glm::normalize(glm::mix(forward, glm::vec3(1, 0, 0), 0.75f));
        EXPECT_NEAR(glm::distance(body->forward(), expected), 0, 1e-4f) << "frame " << frame;
        forward = body->forward();
        // Covers a quarter of the remaining distance to 1 each frame: 0.25, 0.4375, 0.578, 0.684.
        speed += (1 - speed) * 0.25f;
        EXPECT_NEAR(animator->GetFloat("speed"), speed, 1e-6f) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(walker->magnitude, 1);
    const float x = Position().x;
    driver.RunSeconds(1);
    // Starts about 0.13 from the middle and ends near 2.13, well inside the deck's edge at 5.
    EXPECT_NEAR(Position().x - x, 2, 0.05f) << "2 units a second";
}

TEST_F(WalkerTest, DiagonalMagnitudeIsTheLargerComponent) {
    Stick({-0.6f, 0.8f});
    Frames(1);
    EXPECT_EQ(walker->direction, glm::vec3(-0.6f, 0, 0.8f)) << "joystick up is world +z";
    // The stick's length is 1 here, but magnitude is 0.8, the larger of the two components.
    EXPECT_FLOAT_EQ(walker->magnitude, 0.8f);
}

TEST_F(WalkerTest, ReleaseStopsTheWalkKeepsTheFacingAndSpeedDecays) {
    Stick({1, 0});
    // Brings speed close to 1 (1 - 0.75^20 is about 0.997), so there is a real value to decay.
    Frames(20);
    const float speed = animator->GetFloat("speed");
    Stick({0, 0});
    const glm::vec3 facing = body->forward();
    const glm::vec3 at = Position();
    Frames(1);
    EXPECT_NEAR(glm::distance(Position(), at), 0, 1e-3f);
    EXPECT_NEAR(glm::distance(body->forward(), facing), 0, 1e-5f);
    EXPECT_NEAR(animator->GetFloat("speed"), speed * 0.75f, 1e-6f);
    // 31 frames at three quarters each leave about 0.00013, below the limit checked next.
    Frames(30);
    EXPECT_NEAR(glm::distance(body->forward(), facing), 0, 1e-5f);
    EXPECT_LT(animator->GetFloat("speed"), 0.001f);
}

// While movementActive is false the walker keeps its direction, position and animator speed, and
// drops a new deflection. Two things still get through: isCarrying follows the inventory, and a
// stick release clears the direction.
TEST_F(WalkerTest, FrozenItIgnoresTheJoystickAndGravityButStillShowsTheCatch) {
    Stick({1, 0});
    Frames(1);
    walker->movementActive = false;
    Stick({0, -1});
    EXPECT_EQ(walker->direction, glm::vec3(1, 0, 0)) << "the announcement is dropped";
    const float speed = animator->GetFloat("speed");

    player->transform.SetPosition({0, 2, 0});  // in the air: it must not fall either
    const glm::vec3 at = Position();
    Frames(10);
    EXPECT_EQ(Position(), at);
    EXPECT_FLOAT_EQ(animator->GetFloat("speed"), speed);
    EXPECT_FALSE(animator->GetBool("isCarrying"));

    // An empty entry is enough: isCarrying depends on whether the list has elements. Instance
    // comes from the "Managers" object of the scene.
    InventorySystem::Instance->currentInventory.push_back({});
    Frames(1);
    EXPECT_TRUE(animator->GetBool("isCarrying"));
    InventorySystem::Instance->currentInventory.clear();
    Frames(1);
    EXPECT_FALSE(animator->GetBool("isCarrying"));

    walker->movementActive = true;  // goes on with the direction it kept
    Frames(1);
    // Growing x shows that the old direction (1, 0, 0) survived, not the (0, -1) announced while
    // frozen.
    EXPECT_GT(Position().x, at.x);

    // A finger lifted while frozen (a pile paying out) still stops it: otherwise it would walk on
    // alone once let go, off the raft.
    walker->movementActive = false;
    Stick({0, 0});
    walker->movementActive = true;
    const glm::vec3 released = Position();
    Frames(5);
    EXPECT_NEAR(Position().x, released.x, 1e-5f);
}

TEST_F(WalkerTest, WalkingOffTheEdgeFallsUnderGravityAndLandsWithTheFallReset) {
    // Keeps the settled height, so the walker is still grounded one unit from the edge.
    player->transform.SetPosition({4, Position().y, 0});
    Frames(1);
    ASSERT_TRUE(walker->groundedPlayer);
    Stick({1, 0});
    // Bounds the loop: 1.6 units at 2 a second need about 48 frames, so 200 is ample, and a
    // blocked walker fails the assert below instead of hanging the test.
    int guard = 0;
    while (Position().x < 5.6f && guard++ < 200) Frames(1);  // the capsule's radius past the edge
    Stick({0, 0});
    Frames(1);
    ASSERT_FALSE(walker->groundedPlayer) << "never left the deck, at x " << Position().x;
    // In the air the vertical velocity grows by g every second.
    float vy = walker->playerVelocity.y;
    for (int frame = 0; frame < 10; ++frame) {
        Frames(1);
        // Landing resets the velocity, so the difference would no longer be one frame of gravity.
        if (walker->groundedPlayer) break;
        EXPECT_NEAR(walker->playerVelocity.y - vy, -9.81f * kFrame, 1e-5f) << "frame " << frame;
        vy = walker->playerVelocity.y;
    }
    // A fall of 3 units takes about 0.8 s, so two seconds are enough to land and come to rest.
    driver.RunSeconds(2);
    EXPECT_TRUE(walker->groundedPlayer);
    EXPECT_NEAR(Position().y, -3, 0.05f) << "on the sea floor";
    // Grounded: reset to 0 at the start of the frame, then one frame of gravity.
    EXPECT_NEAR(walker->playerVelocity.y, -9.81f * kFrame, 1e-5f);
    EXPECT_EQ(walker->playerVelocity.x, 0);
    EXPECT_EQ(walker->playerVelocity.z, 0);
}

TEST_F(WalkerTest, AJumpRequestLeavesTheGroundOnce) {
    walker->jump = true;
    Frames(1);
    EXPECT_FALSE(walker->jump);
    // The jump sets sqrt(3 * 9.81), about 5.42, and the same frame's gravity takes off 0.16. That
    // speed gives a height of v² / 2g = 1.5 units.
    EXPECT_NEAR(walker->playerVelocity.y, std::sqrt(3 * 9.81f) - 9.81f * kFrame, 1e-4f);
    // Six frames in all bring it up by about 0.48, clear of the 0.3 checked.
    Frames(5);
    EXPECT_GT(Position().y, 0.3f);
}

// The announcement reaches the walker inside the Stick call, so direction can be read without
// running a frame. Enabling again must restore the listening.
TEST_F(WalkerTest, ListensOnlyWhileEnabled) {
    walker->SetEnabled(false);
    Stick({1, 0});
    EXPECT_EQ(walker->direction, glm::vec3(0));
    walker->SetEnabled(true);
    Stick({1, 0});
    EXPECT_EQ(walker->direction, glm::vec3(1, 0, 0));
}

TEST(WalkerSceneTest, MissingPiecesAreReportedOnce) {
    tide::Engine engine;
    tide::HeadlessDriver driver(engine, 60);
    tide::LogCapture log;
    tide::SceneObject& o = engine.scene().CreateObject("Lonely");
    tide::SceneObject& look = engine.scene().CreateObject("Look", &o);
    auto& w = o.AddComponent<CharacterControllerMover>();
    // Set before the first frame, so the look object is not among the missing pieces.
    w.lookObject = tide::Ref<tide::SceneObject>(look);
    // Five frames with one message each show that the errors are not repeated every frame.
    driver.RunFrames(5);
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "no CharacterController on this object"), 1);
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "no InventorySystem in the scene"), 1);
}

}  // namespace
}  // namespace raft::test
