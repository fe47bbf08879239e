#include "fx/MoveToTarget.h"

#include <glm/geometric.hpp>

#include "platform/runtime/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void MoveToTarget::Update() {
    tide::Transform& t = transform();
    const glm::vec3 p = t.localPosition();
    const float distance = glm::length(p);
    // The step is per frame on purpose: the effect runs faster at higher frame rates.
    t.SetLocalPosition(distance <= speedy || distance == 0 ? glm::vec3(0) : p - p / distance * speedy);
    if (scale) {
        const glm::vec3 s = t.localScale();
        // Not clamped at zero: the object is gone before it would flip.
        t.SetLocalScale(s - tide::Time::deltaTime() * (s / 1.5f) * 8.0f);
    }
}

TIDE_COMPONENT(MoveToTarget)

}  // namespace raft
