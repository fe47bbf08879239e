/*
 * Two forces act on sub1: each accepted joystick announcement snaps it towards the marker, and
 * every Update turns it part of the way back to defaultRotation. The listener is held only while
 * the component is enabled.
 */
#include "control/RotationToward.h"

#include <algorithm>
#include <cmath>

#include "control/JoystickControler.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {
namespace {

constexpr float kDeadZone = 0.01f;

bool InDeadZone(float v) { return v > -kDeadZone && v < kDeadZone; }

}  // namespace

void RotationToward::OnEnable() {
    // The flag keeps joining and leaving paired, so one input is not handled twice.
    if (listenerAdded) return;
    JoystickControler::GetJoystick.Add(this, &RotationToward::OnInput);
    listenerAdded = true;
}

void RotationToward::OnDisable() {
    if (!listenerAdded) return;
    JoystickControler::GetJoystick.Remove(this, &RotationToward::OnInput);
    listenerAdded = false;
}

void RotationToward::OnInput(glm::vec2 input, bool /*firstTouch*/) {
    if (InDeadZone(input.x) || InDeadZone(input.y)) return;
    const glm::vec2 in = glm::clamp(input, -1.0f, 1.0f);
    // With rotationAdjuster (3, 2, 5), an input of (2, 0.5) is clamped to (1, 0.5) and puts the
    // marker at (3, 1, 5).
    currentPosition = {in.x * rotationAdjuster.x, in.y * rotationAdjuster.y, rotationAdjuster.z};
    targetObject->transform.SetPosition(currentPosition);
    sub1->transform.LookAt(targetObject->transform);
}

void RotationToward::Update() {
    tide::Transform& t = sub1->transform;
    t.SetRotation(tide::RotateTowards(t.rotation(), tide::QuatFromEuler(defaultRotation),
                                      tide::Time::deltaTime() * speedToDefaultRotation));
}

TIDE_COMPONENT(RotationToward)

}  // namespace raft
