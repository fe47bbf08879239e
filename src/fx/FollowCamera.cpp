/*
 * Places the camera at the target's position plus the offset on enable, then closes part of the
 * remaining gap each frame.
 */
#include "fx/FollowCamera.h"

#include <cmath>

#include "platform/runtime/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void FollowCamera::OnEnable() {
    if (const tide::SceneObject* t = target.get()) transform().SetPosition(t->transform.position() + offset);
}

void FollowCamera::Update() {
    const tide::SceneObject* t = target.get();
    if (!t || !t->activeInHierarchy()) return;  // the character hidden (diving): the view stays put
    const glm::vec3 goal = t->transform.position() + offset;
    // The exponential makes the easing independent of frame rate: at smoothTime 0.25 a 0.05 s
    // frame closes 1 - exp(-0.2), about 0.18 of the gap. A zero or negative smoothTime snaps to
    // the goal.
    const float k = smoothTime > 0 ? 1 - std::exp(-tide::Time::deltaTime() / smoothTime) : 1;
    const glm::vec3 at = transform().position();
    transform().SetPosition(at + (goal - at) * k);
}

TIDE_COMPONENT(FollowCamera)

}  // namespace raft
