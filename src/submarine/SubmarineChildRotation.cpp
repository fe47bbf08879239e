/*
 * Turns the child body from joystick input. OnInput, subscribed only while the component is
 * enabled, stores the input and a look rotation; FixedUpdate then picks a resting attitude or that
 * look. Leveled limits the pitch on each step from the current depth and leaves the stored
 * rotation alone, so the nose drops during a rise even if the stick is still.
 */
#include "submarine/SubmarineChildRotation.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "control/JoystickControler.h"
#include "platform/anim/Easing.h"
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

glm::quat SubmarineChildRotation::Leveled(const glm::quat& look) const {
    // Also keeps the division below from dividing by zero when the two depths are equal.
    if (!(levelFrom > levelTo)) return look;
    const float depth = surfaceHeight - childObject->transform.position().y;
    // With levelFrom 6, levelTo 2 and surfacePitch 15, depth 6 gives t = 0 and a limit of 90
    // degrees, which bars nothing; depth 2 gives t = 1 and a limit of 15.
    const float t = std::clamp((levelFrom - depth) / (levelFrom - levelTo), 0.0f, 1.0f);
    const float steepest = glm::radians(90 + (surfacePitch - 90) * tide::SmoothStep(t));
    const glm::vec3 f = look * glm::vec3(0, 0, 1);
    // The clamp keeps rounding just past 1 from making asin return NaN. Only upward pitch is
    // limited; a downward look passes unchanged.
    if (std::asin(std::clamp(f.y, -1.0f, 1.0f)) <= steepest) return look;
    // Near straight up the stick gives no heading: keep the one the body shows, else the resting one.
    constexpr float kNoHeading = 0.17f;  // within 10 degrees of vertical
    float side = f.x;
    if (std::abs(side) < kNoHeading) side = childObject->transform.forward().x;
    if (std::abs(side) < kNoHeading) side = (tide::QuatFromEuler(defaultUnderWaterRotation) * glm::vec3(0, 0, 1)).x;
    const float heading = side < 0 ? -1.0f : 1.0f;
    // Rebuilt with z at 0, so the limited look lies in the x-y plane, facing left or right.
    return tide::LookRotation({heading * std::cos(steepest), std::sin(steepest), 0}, {0, 1, 0});
}

void SubmarineChildRotation::FixedUpdate() {
    tide::Transform& body = childObject->transform;
    if (!isActive) {
        body.SetRotation(tide::RotateTowards(body.rotation(), tide::QuatFromEuler(defaultRotation), maxDeltaToDefaultRotation));
    } else if (IsZero(currentInput.x) && IsZero(currentInput.y)) {
        body.SetRotation(
            tide::RotateTowards(body.rotation(), tide::QuatFromEuler(defaultUnderWaterRotation), maxDeltaToDefaultRotation));
    } else {
        // Set at once, unlike the resting attitudes, which are approached by a limited angle per
        // step.
        body.SetRotation(Leveled(rotation));
    }
}

TIDE_COMPONENT(SubmarineChildRotation)

}  // namespace raft
