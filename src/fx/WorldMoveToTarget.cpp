/*
 * Moves the object toward a world point by speed times frame time, and stays on the point once
 * there.
 */
#include "fx/WorldMoveToTarget.h"

#include <glm/geometric.hpp>

#include "platform/runtime/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void WorldMoveToTarget::Start() {
    if (!skin) skin = tide::Ref<tide::SkinnedMeshRenderer>(GetComponentInChildren<tide::SkinnedMeshRenderer>());
}

void WorldMoveToTarget::Update() {
    tide::Transform& t = transform();
    const glm::vec3 p = t.position();
    const glm::vec3 d = targetPosition - p;
    const float distance = glm::length(d);
    const float step = speed * tide::Time::deltaTime();
    // Within one step it lands on the target instead of passing it; at speed 0.5 and a 0.02 s
    // frame, that is 0.01 units.
    t.SetPosition(distance <= step || distance == 0 ? targetPosition : p + d / distance * step);
}

TIDE_COMPONENT(WorldMoveToTarget)

}  // namespace raft
