#include "submarine/SubmarineChildRotation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "control/JoystickControler.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

namespace {

// How far out along the input the body looks; far enough that its own motion barely swings the aim.
constexpr float kLookDistance = 500;

bool IsZero(float v) { return std::abs(v) <= std::numeric_limits<float>::denorm_min(); }

}  // namespace

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    const float angle = tide::AngleBetween(from, to);
    if (angle <= 0) return to;
    const float step = std::max(maxDegrees, 0.0f);
    if (step >= angle) return to;
    // Slerp takes the short way round, as AngleBetween measures it.
    return glm::normalize(glm::slerp(from, glm::dot(from, to) < 0 ? -to : to, step / angle));
}

void SubmarineChildRotation::OnEnable() { JoystickControler::GetJoystick.Add(this, &SubmarineChildRotation::OnInput); }

void SubmarineChildRotation::OnDisable() { JoystickControler::GetJoystick.Remove(this, &SubmarineChildRotation::OnInput); }

void SubmarineChildRotation::OnInput(glm::vec2 input, bool /*firstTouch*/) {
    currentInput = input;
    target.x = input.x * kLookDistance;
    target.y = input.y * kLookDistance;
    rotation = tide::LookRotation(target - childObject->transform.position(), {0, 1, 0});
}

void SubmarineChildRotation::FixedUpdate() {
    tide::Transform& body = childObject->transform;
    if (!isActive) {
        body.SetRotation(RotateTowards(body.rotation(), tide::QuatFromEuler(defaultRotation), maxDeltaToDefaultRotation));
    } else if (IsZero(currentInput.x) && IsZero(currentInput.y)) {
        body.SetRotation(
            RotateTowards(body.rotation(), tide::QuatFromEuler(defaultUnderWaterRotation), maxDeltaToDefaultRotation));
    } else {
        body.SetRotation(rotation);
    }
}

TIDE_COMPONENT(SubmarineChildRotation)

}  // namespace raft
