#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

#include "control/JoystickControler.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/SceneObject.h"
#include "submarine/SubmarineChildRotation.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

class SubmarineChildRotationTest : public tide::test::EngineTest {
protected:
    tide::HeadlessDriver steps{engine, 50};  // one physics step per frame
    tide::SceneObject* body = nullptr;
    SubmarineChildRotation* tilt = nullptr;

    void SetUp() override {
        tide::SceneObject& sub = Make("Submarine");
        body = &Make("Body", &sub);
        tilt = &sub.AddComponent<SubmarineChildRotation>();
        tilt->childObject = body;
        tilt->defaultRotation = {0, 180, 0};
        tilt->defaultUnderWaterRotation = {0, 90, 0};
        tilt->isActive = true;
        Steps(1);  // started: it joins the physics steps from the next frame
    }
    void Steps(int n) { steps.RunFrames(n); }
    float DegreesFrom(const glm::vec3& euler) const {
        return tide::AngleBetween(body->transform.rotation(), tide::QuatFromEuler(euler));
    }
};

TEST_F(SubmarineChildRotationTest, LooksAlongTheInputFromWhereTheBodyIs) {
    struct Case {
        glm::vec2 input;
        glm::vec3 bodyAt;
        glm::vec3 forward;
    } cases[] = {
        {{1, 0}, {0, 0, 0}, {1, 0, 0}},
        {{-1, 0}, {0, 0, 0}, {-1, 0, 0}},
        {{0.6f, 0.8f}, {0, 0, 0}, {0.6f, 0.8f, 0}},
        // Far off the origin the aim is still at 500 x input, not along the input from the body.
        {{1, 0}, {0, 500, 0}, glm::normalize(glm::vec3(500, -500, 0))},
    };
    for (const Case& c : cases) {
        body->transform.SetPosition(c.bodyAt);
        tilt->OnInput(c.input, false);
        Steps(1);
        const glm::vec3 f = body->transform.forward();
        EXPECT_NEAR(glm::distance(f, c.forward), 0, 1e-4f) << c.input.x << "," << c.input.y;
        EXPECT_EQ(tilt->target.x, c.input.x * 500);
    }
}

TEST_F(SubmarineChildRotationTest, ReleaseSnapsToTheUnderwaterRestAndTheRaftAttitudeWinsOverInput) {
    tilt->OnInput({1, 0}, true);
    Steps(1);
    tilt->OnInput({0, 0}, false);
    Steps(1);
    EXPECT_LT(DegreesFrom(tilt->defaultUnderWaterRotation), 0.05f);

    tilt->OnInput({0, 1}, false);
    tilt->isActive = false;  // back on the raft with the stick still held
    Steps(1);
    EXPECT_LT(DegreesFrom(tilt->defaultRotation), 0.05f);
}

TEST_F(SubmarineChildRotationTest, ASmallLimitTurnsSteadilyTowardsTheRestingAttitude) {
    tilt->maxDeltaToDefaultRotation = 10;
    tilt->defaultUnderWaterRotation = {0, 45, 0};
    // From identity to 45 degrees: 10 per step, then the last 5.
    for (float expected : {35.0f, 25.0f, 15.0f, 5.0f, 0.0f}) {
        Steps(1);
        EXPECT_NEAR(DegreesFrom(tilt->defaultUnderWaterRotation), expected, 0.05f);
    }
}

TEST_F(SubmarineChildRotationTest, HearsTheJoystickOnlyWhileEnabled) {
    JoystickControler::GetJoystick({-1, 0}, true);
    Steps(1);
    EXPECT_NEAR(body->transform.forward().x, -1, 1e-4f);
    tilt->SetEnabled(false);
    JoystickControler::GetJoystick({1, 0}, false);
    EXPECT_EQ(tilt->currentInput, glm::vec2(-1, 0));
}

TEST_F(SubmarineChildRotationTest, NearTheSurfaceTheNoseComesDownToAGentleAngleAlongItsHeading) {
    tilt->surfaceHeight = 0;
    tilt->levelFrom = 2.2f;
    tilt->levelTo = 0.6f;
    tilt->surfacePitch = 15;
    auto pitch = [&] { return glm::degrees(std::asin(std::min(body->transform.forward().y, 1.0f))); };
    struct Case {
        glm::vec2 input;
        float y;
        float pitch;    // degrees above level
        float heading;  // sign of the nose's x
    } cases[] = {
        {{0, 1}, -6, 90, 0},           // deep down it points where the stick does
        {{0.6f, 0.8f}, -6, 53.13f, 1},
        {{0, 1}, -0.1f, 15, 1},        // pressed against the surface: level, on the resting heading
        {{-0.6f, 0.8f}, -0.1f, 15, -1},
        {{0, 1}, -0.1f, 15, -1},       // straight up keeps the heading it had
        {{-1, 0}, -0.1f, 0, -1},       // level already: untouched
        {{1, -1}, -0.1f, -45, 1},      // diving away from the surface: untouched
        {{0, 1}, -0.6f, 15, 1},        // where the limit is full
    };
    for (const Case& c : cases) {
        body->transform.SetPosition({0, c.y, -3.7f});  // the aim lies in z = 0, as in the game
        tilt->OnInput(c.input, false);
        Steps(1);
        EXPECT_NEAR(pitch(), c.pitch, 0.5f) << c.input.x << "," << c.input.y << " at " << c.y;
        if (c.heading != 0) EXPECT_GT(body->transform.forward().x * c.heading, 0) << c.input.x << "," << c.input.y << " at " << c.y;
    }
    // Between, the limit eases in: rising with the stick up, the nose comes down steadily.
    float last = 90;
    for (int i = 0; i <= 8; ++i) {
        const float y = -2.2f + 0.2f * i;
        body->transform.SetPosition({0, y, -3.7f});
        tilt->OnInput({0, 1}, false);
        Steps(1);
        EXPECT_LE(pitch(), last + 1e-3f) << "at " << y;
        last = pitch();
    }
    EXPECT_NEAR(last, 15, 0.5f);
}

}  // namespace
}  // namespace raft
