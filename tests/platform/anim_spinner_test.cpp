/*
 * Sails a boat at chosen speeds and checks how fast a propeller on it turns. The Spinner sits on
 * the propeller but takes its speed from the boat's movement, so the tests move the boat a little
 * before each frame and then read the measured speed, the turning rate or the propeller's
 * rotation.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/Spinner.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

class SpinnerTest : public test::EngineTest {
protected:
    SceneObject& boat = Make("Boat");
    SceneObject& prop = Make("Propeller", &boat);
    Spinner& spinner = [this]() -> Spinner& {
        auto& s = prop.AddComponent<Spinner>();
        s.idleTurns = 0.5f;
        s.turnsPerSpeed = 0.25f;
        s.maxTurns = 3;
        s.speedFrom = Ref<SceneObject>(&boat);
        return s;
    }();

    // Moves the boat along x at `speed` for `frames` frames.
    void Sail(float speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            // One frame's share of the speed at 60 frames a second. The move comes before the
            // frame, so the spinner sees the new position in that frame.
            boat.transform.SetPosition(boat.transform.position() + glm::vec3(speed / 60.0f, 0, 0));
            Frames(1);
        }
    }
};

TEST_F(SpinnerTest, TheRateFollowsTheSourcesSpeedUpToItsCap) {
    struct Case {
        float speed, turns;
    };
    // The rate is 0.5 + 0.25 × speed, at most 3: speed 4 gives 1.5, and 40 would give 10.5 but is
    // capped. Ending on 2 after 40 checks that it also slows down.
    for (const Case c : {Case{0, 0.5f}, Case{4, 1.5f}, Case{8, 2.5f}, Case{40, 3}, Case{2, 1}}) {
        Sail(c.speed, 90);  // well past the spin-up
        EXPECT_NEAR(spinner.speed(), c.speed, 1e-2) << "at " << c.speed;
        EXPECT_NEAR(spinner.rate(), c.turns, 0.02) << "at " << c.speed;
    }
}

TEST_F(SpinnerTest, ItTurnsAboutItsAxisOnTopOfItsRestAndSpinsUpGradually) {
    prop.transform.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    spinner.SetEnabled(false);
    spinner.SetEnabled(true);  // takes the new rest
    Frames(1);
    Sail(0, 30);  // half a second at rest: a quarter turn
    const glm::quat rest = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    // This leaves the spin alone only if it was applied after the rest. Applied the other way
    // round, the axis would come out along y, not z.
    const glm::quat turned = prop.transform.localRotation() * glm::inverse(rest);
    EXPECT_NEAR(glm::degrees(glm::angle(turned)), 90 + 3, 4);
    const glm::vec3 about = glm::axis(turned);
    EXPECT_NEAR(std::abs(about.z), 1, 1e-3) << "about its own axis, the rest kept";

    // A sudden speed is reached over about its spin-up time, not at once.
    Sail(8, 3);
    EXPECT_LT(spinner.rate(), 1.5f);
    Sail(8, 90);
    EXPECT_NEAR(spinner.rate(), 2.5f, 0.02);
}

TEST_F(SpinnerTest, AJumpOfTheSourceIsNoSpeed) {
    Sail(0, 90);
    boat.transform.SetPosition({500, 0, 0});
    // The jump covers 500 units in one frame. Counted as speed, it would push the rate towards the
    // cap of 3.
    Frames(1);
    EXPECT_EQ(spinner.speed(), 0);
    EXPECT_NEAR(spinner.rate(), 0.5f, 0.02);
}

}  // namespace
}  // namespace tide
