/*
 * Records the body's local rest pose once in Awake, then animates from another object's place back
 * to that pose on each enable. Enabling and disabling both kill the hop and restore the pose, so
 * an interrupted hop never becomes the new rest.
 */
#include "fx/HopIn.h"

#include <glm/common.hpp>

#include "platform/runtime/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void HopIn::Awake() {
    restPosition_ = transform().localPosition();
    restScale_ = transform().localScale();
}

void HopIn::Rest() {
    transform().SetLocalPosition(restPosition_);
    transform().SetLocalScale(restScale_);
}

void HopIn::OnEnable() {
    hop_.Kill();
    Rest();
    const tide::SceneObject* start = from.get();
    if (tide::Time::frameCount() <= 1 || !start || !(time > 0)) return;
    const tide::Transform* parent = transform().parent();
    const glm::vec3 at = start->transform.position();
    // The start is a world position but the tween moves in local space, so it is converted through
    // the parent, if there is one.
    const glm::vec3 a = parent ? parent->InverseTransformPoint(at) : at;
    const glm::vec3 b = restPosition_;
    const glm::vec3 s = restScale_;
    const float grow = fromScale;
    const float up = height;
    auto place = [this, a, b, s, grow, up](float t) {
        // The arc term is zero at both ends and peaks half-way: height 1.2 adds 0.9 at t = 0.25
        // and 1.2 at t = 0.5.
        transform().SetLocalPosition(glm::mix(a, b, t) + glm::vec3(0, up * 4 * t * (1 - t), 0));
        transform().SetLocalScale(s * glm::mix(grow, 1.0f, t));
    };
    // Applied at once so the body is not left at rest until the tween's first step.
    place(0);
    hop_ = tide::Tweens().Value(0, 1, time, place).SetEase(tide::Ease::Linear).SetLink(sceneObject());
}

void HopIn::OnDisable() {
    hop_.Kill();
    Rest();
}

TIDE_COMPONENT(HopIn)

}  // namespace raft
