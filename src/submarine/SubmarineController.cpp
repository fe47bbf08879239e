#include "submarine/SubmarineController.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "control/JoystickControler.h"
#include "economy/MainManager.h"
#include "platform/log/Log.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

namespace {

constexpr float kDiagonalFactor = 0.7071f;
constexpr float kDiveDepth = 6;         // units straight down
constexpr float kSettleSeconds = 2;     // after the dive, before the return detector comes back
constexpr float kUpgradeBonus = 0.3f;   // speed added per speed upgrade, at every enable
constexpr float kDegreesPerRadian = 57.29578f;

// Limits like the designer's tools do: the lower bound wins when the bounds are crossed.
float Limit(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// A joystick never sends NaN or infinity, but a scripted one might; the body must never be sent there.
float SteeringComponent(float v) { return std::isfinite(v) ? Limit(v, -1, 1) : 0.0f; }

}  // namespace

float SubmarineController::Angle(glm::vec2 a, glm::vec2 b) {
    const float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denominator < 1e-15f) return 0;
    return std::acos(Limit(glm::dot(a, b) / denominator, -1, 1)) * kDegreesPerRadian;
}

void SubmarineController::RecordStartPose() {
    if (poseRecorded_ || !submarine) return;
    poseRecorded_ = true;
    submarineRotation = submarine->transform.rotation();
    submarineLocation = submarine->transform.position();
}

void SubmarineController::Start() { RecordStartPose(); }

void SubmarineController::OnEnable() {
    // The pose is taken before anything can move the submarine: the first frame of a controller that
    // starts disabled comes after its first enable, by which time the dive has already begun.
    RecordStartPose();
    JoystickControler::GetJoystick.Add(this, &SubmarineController::OnInput);

    rigidbodyC = GetComponent<tide::Rigidbody2D>();
    if (rigidbodyC) {
        rigidbodyC->simulated = true;
    } else if (!missingBodyReported_) {
        missingBodyReported_ = true;
        tide::Log::Error("{}: no Rigidbody2D on {}; the submarine cannot be steered", DebugName(), sceneObject().name);
    }

    const int level = MainManager::Instance ? MainManager::Instance->speedUpLevel : 0;
    speed = Limit(speed + kUpgradeBonus * static_cast<float>(level), minSpeed, maxSpeed);
    currentSpeed = speed;

    turbo_ = StartRoutine(IncreaseSpeed());
}

void SubmarineController::OnDisable() {
    StopRoutine(turbo_);
    // A dive cut short would go on placing the submarine after it was put back at its start.
    StopRoutine(dive_);
    turbo_ = {};
    JoystickControler::GetJoystick.Remove(this, &SubmarineController::OnInput);

    if (rigidbodyC) {
        rigidbodyC->gravityScale = 0;
        rigidbodyC->simulated = false;
    }
    if (submarine) submarine->transform.SetRotation(submarineRotation);
    if (submarineObjects) submarineObjects->transform.SetLocalRotation(tide::QuatFromEuler(subMeshesEuler));
    if (submarine) submarine->transform.SetPosition(submarineLocation);
}

void SubmarineController::OnInput(glm::vec2 input, bool firstTouch) {
    input = {SteeringComponent(input.x), SteeringComponent(input.y)};
    const float f = (input.x == 0 || input.y == 0) ? 1.0f : (limitDiagonalSpeed ? kDiagonalFactor : 1.0f);
    touchInput = input * f;
    if (firstTouch) firstInput = touchInput;
}

void SubmarineController::FixedUpdate() {
    if (!rigidbodyC) return;
    const glm::vec3 p = transform().position();
    targetPosition = glm::vec2(p.x, p.y) + touchInput * tide::Time::fixedDeltaTime() * currentSpeed;
    rigidbodyC->MovePosition(targetPosition);
}

void SubmarineController::ShowTurbo(bool on) {
    if (turboEffect) turboEffect->SetActive(on);
    if (turboEffect2) turboEffect2->SetActive(on);
}

void SubmarineController::ResetInput() {
    touchInput = glm::vec2(0);
    ShowTurbo(false);
    currentSpeed = speed;
}

tide::Routine SubmarineController::IncreaseSpeed() {
    for (;;) {
        co_await tide::Seconds{inputHold};
        const float angle = Angle(firstInput, touchInput);
        if (angle > maxAngle || glm::dot(touchInput, touchInput) < 1e-10f) {
            ShowTurbo(false);
            currentSpeed = speed;
            firstInput = touchInput;
        } else {
            ShowTurbo(true);
            currentSpeed = speed * increasedSpeedMultiply;
        }
        calledSpeedIncreasing = false;
    }
}

void SubmarineController::StartDropping() {
    gameStateCollider->SetActive(false);
    StopRoutine(dive_);
    dive_ = StartRoutine(DropObjectDown());
}

tide::Routine SubmarineController::DropObjectDown() {
    tide::Transform& self = transform();
    const glm::vec3 start = self.position();
    const glm::vec3 end = start - glm::vec3(0, kDiveDepth, 0);
    float elapsed = 0;
    while (elapsed < immersionDuration) {
        const float t = std::clamp(elapsed / immersionDuration, 0.0f, 1.0f);
        self.SetPosition(start + (end - start) * t);
        co_await tide::NextPhysicsStep{};
        elapsed += tide::Time::fixedDeltaTime();
    }
    co_await tide::Seconds{kSettleSeconds};
    gameStateCollider->SetActive(true);
}

TIDE_COMPONENT(SubmarineController)

}  // namespace raft
