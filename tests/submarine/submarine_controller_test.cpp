#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "control/JoystickControler.h"
#include "fish/progress_fixture.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/SceneObject.h"
#include "submarine/SubmarineController.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

// The submarine as the scene lays it out: the controller and its body on the submarine's object, the
// visible hull below it, two turbo effects and the return detector. It starts disabled, as on the raft.
class SubmarineControllerTest : public tide::test::EngineTest {
protected:
    tide::HeadlessDriver steps{engine, 50};  // one physics step per frame
    tide::SceneObject* sub = nullptr;
    tide::SceneObject* hull = nullptr;
    tide::SceneObject* detector = nullptr;
    tide::Rigidbody2D* body = nullptr;
    SubmarineController* c = nullptr;

    void SetUp() override {
        tide::Scene::Batch batch(scene());  // fields in place before the creation handlers
        sub = &Make("Submarine");
        sub->transform.SetPosition({2, 1, 0});
        sub->transform.SetRotation(tide::QuatFromEuler({0, 90, 0}));
        hull = &Make("Hull", sub);
        detector = &Make("ReturnDetector", sub);
        body = &sub->AddComponent<tide::Rigidbody2D>();
        body->gravityScale = 0;
        body->simulated = false;
        c = &sub->AddComponent<SubmarineController>();
        c->SetEnabled(false);
        c->submarine = sub;
        c->submarineObjects = hull;
        c->turboEffect = &Make("Turbo1");
        c->turboEffect2 = &Make("Turbo2");
        c->subMeshesEuler = {0, 0, 10};
        c->gameStateCollider = detector;
        c->turboEffect->SetActive(false);
        c->turboEffect2->SetActive(false);
    }
    void Steps(int n) { steps.RunFrames(n); }
    // Enabled and through its first frame, steering from where it is.
    void Dive() {
        c->SetEnabled(true);
        c->StartDropping();
    }
    void Steer() {
        c->SetEnabled(true);
        Steps(1);
    }
    bool TurboShown() const { return c->turboEffect->activeSelf() && c->turboEffect2->activeSelf(); }
    glm::vec3 Pos() const { return sub->transform.position(); }
};

TEST_F(SubmarineControllerTest, EveryEnableAddsTheSpeedBonusOfTheUpgradesUpToTheLimit) {
    MainManager& main = test::MakeMainManager(scene());
    main.speedUpLevel = 2;
    c->SetEnabled(true);
    EXPECT_FLOAT_EQ(c->speed, 6.15f);
    EXPECT_FLOAT_EQ(c->currentSpeed, 6.15f);
    c->SetEnabled(false);
    c->SetEnabled(true);
    EXPECT_FLOAT_EQ(c->speed, 6.75f) << "the bonus accumulates over dives";
    c->SetEnabled(false);
    c->speed = 9.9f;
    c->SetEnabled(true);
    EXPECT_FLOAT_EQ(c->speed, 10.0f);
    c->SetEnabled(false);
    main.speedUpLevel = 0;
    c->speed = 1;
    c->SetEnabled(true);
    EXPECT_FLOAT_EQ(c->speed, 4.0f) << "the lower limit applies even without upgrades";
}

TEST_F(SubmarineControllerTest, InputIsLimitedAndDiagonalsScaledOnlyWhenAsked) {
    struct Case {
        glm::vec2 input;
        bool limit;
        glm::vec2 expected;
    } cases[] = {
        {{1, 1}, true, {0.7071f, 0.7071f}},
        {{1, 1}, false, {1, 1}},
        {{1, 0}, true, {1, 0}},
        {{0, -1}, true, {0, -1}},
        {{3, -2}, true, {0.7071f, -0.7071f}},
        {{3, -2}, false, {1, -1}},
        {{std::numeric_limits<float>::quiet_NaN(), 0.5f}, false, {0, 0.5f}},
    };
    for (const Case& k : cases) {
        c->limitDiagonalSpeed = k.limit;
        c->OnInput(k.input, false);
        EXPECT_FLOAT_EQ(c->touchInput.x, k.expected.x) << k.input.x << "," << k.input.y << " limit " << k.limit;
        EXPECT_FLOAT_EQ(c->touchInput.y, k.expected.y) << k.input.x << "," << k.input.y << " limit " << k.limit;
    }
}

TEST_F(SubmarineControllerTest, TheBodyCoversInputTimesSpeedEachStepAndStopsWithTheStick) {
    Steer();
    ASSERT_TRUE(c->rigidbodyC);
    EXPECT_TRUE(body->simulated);
    JoystickControler::GetJoystick({1, 0}, true);
    glm::vec3 before = Pos();
    for (int i = 0; i < 5; ++i) {
        Steps(1);
        EXPECT_FLOAT_EQ(c->targetPosition.x, before.x + 0.02f * 5.55f);
        EXPECT_NEAR(Pos().x, c->targetPosition.x, 1e-4f) << "step " << i;
        EXPECT_NEAR(Pos().y, before.y, 1e-4f);
        before = Pos();
    }
    JoystickControler::GetJoystick({0, 0}, false);
    Steps(1);
    EXPECT_NEAR(Pos().x, before.x, 1e-4f) << "no drift after the release";
}

TEST_F(SubmarineControllerTest, TurboComesOnAtATestWithinTheToleranceAndGoesOffAtASwing) {
    Steer();
    // The first touch points up, the drag then goes right: the first test only adopts the new direction.
    c->OnInput({0, 1}, true);
    c->OnInput({1, 0}, false);
    driver.RunSeconds(1.0f);
    EXPECT_FALSE(TurboShown());
    EXPECT_FLOAT_EQ(c->currentSpeed, c->speed);
    EXPECT_EQ(c->firstInput, glm::vec2(1, 0));
    driver.RunSeconds(1.0f);
    EXPECT_TRUE(TurboShown());
    EXPECT_FLOAT_EQ(c->currentSpeed, c->speed * 1.5f);

    // 15 degrees off the reference keeps it on; 30 turns it off and becomes the reference.
    const float r15 = glm::radians(15.0f), r30 = glm::radians(30.0f);
    c->OnInput({std::cos(r15), std::sin(r15)}, false);
    driver.RunSeconds(1.0f);
    EXPECT_TRUE(TurboShown());
    c->OnInput({std::cos(r30), std::sin(r30)}, false);
    driver.RunSeconds(1.0f);
    EXPECT_FALSE(TurboShown());
    EXPECT_FLOAT_EQ(c->firstInput.y, std::sin(r30));
    driver.RunSeconds(1.0f);
    EXPECT_TRUE(TurboShown()) << "held at the new reference";

    // Release: the next test switches it off.
    JoystickControler::GetJoystick({0, 0}, false);
    driver.RunSeconds(1.0f);
    EXPECT_FALSE(TurboShown());
    EXPECT_FLOAT_EQ(c->currentSpeed, c->speed);
}

TEST_F(SubmarineControllerTest, TheDiveGoesSixDownInItsDurationAndTheDetectorWaitsTwoSecondsMore) {
    Dive();
    EXPECT_FALSE(detector->activeSelf());
    c->OnInput({1, 0}, true);  // steering during the dive has no lasting effect
    const glm::vec3 start{2, 1, 0};
    Steps(50);
    EXPECT_NEAR(Pos().y, start.y - 3, 1e-3f);
    EXPECT_NEAR(Pos().x, start.x, 1e-3f);
    Steps(51);  // a hundred float steps sum to just under 2 s, so one more placement lands at the end
    EXPECT_NEAR(Pos().y, start.y - 6, 1e-3f);
    EXPECT_FALSE(detector->activeSelf());
    driver.RunSeconds(1.9f);
    EXPECT_FALSE(detector->activeSelf()) << "still settling";
    driver.RunSeconds(0.2f);
    EXPECT_TRUE(detector->activeSelf());
    EXPECT_GT(Pos().x, start.x + 1) << "steering once the dive is over";
}

TEST_F(SubmarineControllerTest, DisableRestoresTheScenePoseAndEndsTheTurbo) {
    Dive();
    Steps(120);
    c->OnInput({1, 1}, true);
    hull->transform.SetLocalRotation(tide::QuatFromEuler({40, 0, 0}));
    driver.RunSeconds(2.5f);
    ASSERT_TRUE(TurboShown());

    c->ResetInput();
    EXPECT_FALSE(TurboShown());
    EXPECT_EQ(c->touchInput, glm::vec2(0));
    c->SetEnabled(false);
    EXPECT_EQ(Pos(), glm::vec3(2, 1, 0)) << "the pose of the scene, not one taken after the dive began";
    EXPECT_LT(tide::AngleBetween(sub->transform.rotation(), tide::QuatFromEuler({0, 90, 0})), 0.01f);
    EXPECT_LT(tide::AngleBetween(hull->transform.localRotation(), tide::QuatFromEuler({0, 0, 10})), 0.01f);
    EXPECT_FALSE(body->simulated);
    EXPECT_EQ(body->gravityScale, 0);

    // No turbo test runs any more, and the stick is not heard.
    JoystickControler::GetJoystick({1, 0}, true);
    c->turboEffect->SetActive(true);
    driver.RunSeconds(3.0f);
    EXPECT_EQ(c->touchInput, glm::vec2(0));
    EXPECT_TRUE(c->turboEffect->activeSelf());
    EXPECT_EQ(Pos(), glm::vec3(2, 1, 0));
}

TEST_F(SubmarineControllerTest, DisabledMidDiveItStaysAtItsStartAndTheDetectorStaysOff) {
    Dive();
    Steps(30);
    c->SetEnabled(false);
    driver.RunSeconds(5.0f);
    EXPECT_EQ(Pos(), glm::vec3(2, 1, 0)) << "the dive stopped with the controller";
    EXPECT_FALSE(detector->activeSelf());
    // The next dive runs whole, and only one dive places the submarine.
    c->SetEnabled(true);
    c->StartDropping();
    c->StartDropping();
    Steps(101);
    EXPECT_NEAR(Pos().y, 1 - 6, 1e-3f);
    driver.RunSeconds(2.1f);
    EXPECT_TRUE(detector->activeSelf());
}

TEST_F(SubmarineControllerTest, WithoutABodyItSaysSoOnceAndSteersNothing) {
    tide::Destroy(*body);
    Steps(1);
    c->SetEnabled(true);
    c->OnInput({1, 0}, true);
    Steps(10);
    EXPECT_EQ(Pos(), glm::vec3(2, 1, 0));
    EXPECT_TRUE(log.Contains("no Rigidbody2D on Submarine"));
}

}  // namespace
}  // namespace raft
