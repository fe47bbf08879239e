#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <vector>

#include "control/CharacterMovement.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/reflect/SceneFile.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "support/EngineFixture.h"

namespace raft::test {
namespace {

// Keeps each landing the motor reports.
class FallWatcher : public CharacterMovement {
public:
    std::vector<float> falls;
    void OnFell(float fallDistance) override { falls.push_back(fallDistance); }
};

// A yard: flat ground with its top at y = 0, a gentle ramp tagged "Slide" (20 degrees, under the capsule's
// limit, so only the tag makes it slide) and a 12-high block to fall from. The character stands at its
// feet (the capsule's centre 1 above).
const char* kYard = R"({
  "objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
    {"name": "Ramp", "tag": "Slide", "position": [40, 2, 0], "rotation": [0, 0, 20],
     "components": [{"type": "BoxCollider", "size": [20, 1, 10]}]},
    {"name": "Ledge", "position": [-40, 6, 0], "components": [{"type": "BoxCollider", "size": [10, 12, 10]}]}]})";

class CharacterMovementTest : public tide::test::EngineTest {
protected:
    tide::HeadlessDriver steps{engine, 50};  // one physics step a frame
    tide::ScriptedInput keys;
    tide::SceneObject* character = nullptr;
    FallWatcher* motor = nullptr;

    void SetUp() override {
        engine.input().SetSource(&keys);
        const tide::SceneLoadResult r = tide::SceneFile::LoadText(kYard, scene(), "yard.json");
        ASSERT_TRUE(r.ok()) << r.Report();
    }
    void TearDown() override { engine.input().SetSource(nullptr); }

    void Place(glm::vec3 at) {
        tide::Scene::Batch batch(scene());
        character = &Make("Character");
        character->transform.SetPosition(at);
        auto& capsule = character->AddComponent<tide::CharacterController>();
        capsule.center = {0, 1, 0};
        motor = &character->AddComponent<FallWatcher>();
    }
    void Steps(int n) { steps.RunFrames(n); }
    glm::vec3 Position() const { return character->transform.position(); }
    // Horizontal travel over n steps, in units per second.
    glm::vec2 Velocity(int n) {
        const glm::vec3 before = Position();
        Steps(n);
        const glm::vec3 d = (Position() - before) / (n * 0.02f);
        return {d.x, d.z};
    }
    void Settle() {
        Place({0, 0.05f, 0});
        Steps(10);
        ASSERT_TRUE(motor->m_Grounded);
    }
};

TEST_F(CharacterMovementTest, DiagonalInputIsLimitedUnlessAskedNotTo) {
    for (bool limit : {true, false}) {
        SCOPED_TRACE(limit);
        if (character) tide::Destroy(*character);
        Settle();
        motor->m_LimitDiagonalSpeed = limit;
        motor->SetInput({1, 1});
        Steps(2);
        const glm::vec2 v = Velocity(20);
        const float expected = limit ? 6 * 0.7071f : 6;
        EXPECT_NEAR(v.x, expected, 0.01f);
        EXPECT_NEAR(v.y, expected, 0.01f);
    }
    motor->SetInput({3, 0});
    Steps(2);
    EXPECT_NEAR(Velocity(20).x, 6, 0.01f) << "input beyond 1 is limited; one axis is never scaled";
}

TEST_F(CharacterMovementTest, LeftShiftRunsOnTheGroundOnly) {
    Settle();
    motor->SetInput({0, 1});
    keys.KeyDown("LeftShift");
    Steps(2);
    EXPECT_NEAR(Velocity(10).y, 11, 0.01f);
    keys.KeyUp("LeftShift");
    Steps(2);
    EXPECT_NEAR(Velocity(10).y, 6, 0.01f);

    // Shift pressed in the air: the jump carries the walking speed to the end.
    keys.ButtonDown("Jump");
    Steps(2);
    keys.ButtonUp("Jump");
    keys.KeyDown("LeftShift");
    ASSERT_FALSE(motor->m_Grounded);
    Steps(1);
    EXPECT_EQ(motor->speed(), 6);
    EXPECT_NEAR(Velocity(10).y, 6, 0.01f);
}

TEST_F(CharacterMovementTest, TheRunToggleFlipsOnEachPressOnTheGround) {
    Settle();
    motor->m_ToggleRun = true;
    keys.KeyDown("LeftShift");  // ignored with the toggle on
    auto press = [&] {
        keys.ButtonDown("Run");
        Steps(1);
        keys.ButtonUp("Run");
        Steps(1);
    };
    press();
    EXPECT_EQ(motor->speed(), 11);
    press();
    EXPECT_EQ(motor->speed(), 6);
    keys.ButtonDown("Jump");
    Steps(2);
    keys.ButtonUp("Jump");
    ASSERT_FALSE(motor->m_Grounded);
    press();
    EXPECT_EQ(motor->speed(), 6) << "a press in the air is ignored";
}

TEST_F(CharacterMovementTest, HoldingJumpJumpsOnceUntilReleasedOnTheGround) {
    Settle();
    keys.ButtonDown("Jump");
    int takeOffs = 0;
    bool wasGrounded = true;
    for (int i = 0; i < 200; ++i) {
        Steps(1);
        if (wasGrounded && !motor->m_Grounded) ++takeOffs;
        wasGrounded = motor->m_Grounded;
    }
    EXPECT_EQ(takeOffs, 1);
    EXPECT_TRUE(motor->m_Grounded);
    keys.ButtonUp("Jump");
    Steps(1);
    keys.ButtonDown("Jump");
    Steps(2);
    EXPECT_FALSE(motor->m_Grounded) << "one released grounded step allows the next jump";
    EXPECT_GT(Position().y, 0.1f);
}

TEST_F(CharacterMovementTest, ASlideSurfaceSlidesDownhillAtTwelveWhateverTheInput) {
    Place({40, 6.5f, 0});  // above the ramp's middle
    motor->m_SlideOnTaggedObjects = true;
    Steps(40);
    ASSERT_TRUE(motor->m_Grounded);
    motor->SetInput({0, 1});  // forwards, across the slope: ignored
    const glm::vec3 before = Position();
    Steps(10);
    const glm::vec3 moved = (Position() - before) / 0.2f;
    EXPECT_NEAR(glm::length(moved), 12, 0.3f);
    EXPECT_LT(moved.x, 0) << "downhill";
    EXPECT_NEAR(moved.z, 0, 0.01f);

    // Air control is off after a sliding step: the jump keeps the slide's motion.
    motor->m_AirControl = true;
    keys.ButtonDown("Jump");
    Steps(2);
    ASSERT_FALSE(motor->m_Grounded);
    EXPECT_NEAR(motor->m_MoveDirection.z, 0, 1e-3) << "the input does not steer";
}

TEST_F(CharacterMovementTest, FallingTwelveUnitsCallsOnFellWithTwelve) {
    Settle();
    const float rest = Position().y;
    tide::Destroy(*character);
    Place({0, rest + 12, 0});
    for (int i = 0; i < 200 && !motor->m_Grounded; ++i) Steps(1);
    EXPECT_TRUE(motor->falls.empty()) << "the landing is noticed at the first grounded step";
    Steps(1);
    ASSERT_EQ(motor->falls.size(), 1u);
    EXPECT_NEAR(motor->falls[0], 12, 0.01f);

    // A jump falls less than the threshold; walking off the 12-high block falls more (counted from the
    // first step in the air).
    keys.ButtonDown("Jump");
    Steps(100);
    keys.ButtonUp("Jump");
    EXPECT_EQ(motor->falls.size(), 1u);
    tide::Destroy(*character);
    Place({-40, 12 + rest, 0});
    Steps(10);
    motor->SetInput({-1, 0});
    for (int i = 0; i < 300 && Position().y > 1; ++i) Steps(1);
    Steps(20);
    ASSERT_EQ(motor->falls.size(), 1u);
    EXPECT_GT(motor->falls[0], 11.5f);
    EXPECT_LT(motor->falls[0], 12);
}

}  // namespace
}  // namespace raft::test
