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
        body.SetRotation(tide::RotateTowards(body.rotation(), tide::QuatFromEuler(defaultRotation), maxDeltaToDefaultRotation));
    } else if (IsZero(currentInput.x) && IsZero(currentInput.y)) {
        body.SetRotation(
            tide::RotateTowards(body.rotation(), tide::QuatFromEuler(defaultUnderWaterRotation), maxDeltaToDefaultRotation));
    } else {
        body.SetRotation(rotation);
    }
}

TIDE_COMPONENT(SubmarineChildRotation)

}  // namespace raft
