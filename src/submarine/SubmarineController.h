#pragma once
// Steers the submarine's 2D body from the joystick, runs the turbo that engages when one direction is
// held steadily, performs the scripted dive that starts every stay underwater, and puts the submarine
// back at its starting pose when it is switched off. The game state enables it at the switch to
// underwater play (then calls StartDropping) and disables it on the return to the raft.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/Rigidbody2D.h"
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class SubmarineController : public tide::Behaviour {
public:
    tide::Ref<tide::SceneObject> submarine;
    tide::Ref<tide::SceneObject> submarineObjects;
    tide::Ref<tide::Rigidbody2D> rigidbodyC;
    float increasedSpeedMultiply = 1.5f;
    float dropTime = 1;
    float gravityScaleMin = 0.1f;
    float gravityScaleMax = 1;
    bool limitDiagonalSpeed = false;
    glm::vec2 touchInput{0};
    glm::vec2 firstInput{0};
    glm::vec2 targetPosition{0};
    glm::vec3 submarineLocation{0};
    glm::quat submarineRotation{1, 0, 0, 0};
    glm::vec3 subMeshesEuler{0};  // Euler degrees
    bool increaseSpeed = false;
    bool calledSpeedIncreasing = false;
    glm::vec2 lastInput{0};
    float currentSpeed = 0;
    float defaultSpeedIn = 3;
    float maxAngle = 20;  // degrees
    float speed = 5.55f;
    float maxSpeed = 10;
    float minSpeed = 4;
    tide::Ref<tide::SceneObject> turboEffect;
    tide::Ref<tide::SceneObject> turboEffect2;
    float inputHold = 1;          // seconds between turbo tests
    float immersionDuration = 2;  // seconds
    tide::Ref<tide::SceneObject> gameStateCollider;

    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDisable() override;

    // Joystick listener.
    void OnInput(glm::vec2 input, bool firstTouch);
    void ResetInput();
    void StartDropping();
    tide::Routine DropObjectDown();

    // Angle in degrees between two directions; 0 when either is (nearly) zero.
    static float Angle(glm::vec2 a, glm::vec2 b);

    template <class B>
    static void Describe(B& b) {
        b.Field("submarine", &SubmarineController::submarine).Required();
        b.Field("submarineObjects", &SubmarineController::submarineObjects).Required();
        b.Field("rigidbodyC", &SubmarineController::rigidbodyC);
        b.Field("increasedSpeedMultiply", &SubmarineController::increasedSpeedMultiply);
        b.Field("dropTime", &SubmarineController::dropTime);
        b.Field("gravityScaleMin", &SubmarineController::gravityScaleMin);
        b.Field("gravityScaleMax", &SubmarineController::gravityScaleMax);
        b.Field("limitDiagonalSpeed", &SubmarineController::limitDiagonalSpeed);
        b.Field("touchInput", &SubmarineController::touchInput);
        b.Field("firstInput", &SubmarineController::firstInput);
        b.Field("targetPosition", &SubmarineController::targetPosition);
        b.Field("submarineLocation", &SubmarineController::submarineLocation);
        b.Field("submarineRotation", &SubmarineController::submarineRotation);
        b.Field("subMeshesEuler", &SubmarineController::subMeshesEuler);
        b.Field("increaseSpeed", &SubmarineController::increaseSpeed);
        b.Field("calledSpeedIncreasing", &SubmarineController::calledSpeedIncreasing);
        b.Field("lastInput", &SubmarineController::lastInput);
        b.Field("currentSpeed", &SubmarineController::currentSpeed);
        b.Field("defaultSpeedIn", &SubmarineController::defaultSpeedIn);
        b.Field("maxAngle", &SubmarineController::maxAngle);
        b.Field("speed", &SubmarineController::speed);
        b.Field("maxSpeed", &SubmarineController::maxSpeed);
        b.Field("minSpeed", &SubmarineController::minSpeed);
        b.Field("turboEffect", &SubmarineController::turboEffect).Required();
        b.Field("turboEffect2", &SubmarineController::turboEffect2).Required();
        b.Field("inputHold", &SubmarineController::inputHold);
        b.Field("immersionDuration", &SubmarineController::immersionDuration);
        b.Field("gameStateCollider", &SubmarineController::gameStateCollider).Required();
        b.Method("ResetInput", &SubmarineController::ResetInput);
        b.Method("StartDropping", &SubmarineController::StartDropping);
    }

private:
    tide::Routine IncreaseSpeed();
    void RecordStartPose();
    void ShowTurbo(bool on);

    tide::RoutineHandle turbo_;
    tide::RoutineHandle dive_;
    bool poseRecorded_ = false;
    bool missingBodyReported_ = false;
};

}  // namespace raft
