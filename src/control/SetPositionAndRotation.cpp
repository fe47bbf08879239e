/*
 * Copies the target's world pose in Update, so the object follows without being its child; scale
 * is not copied.
 */
#include "control/SetPositionAndRotation.h"

#include "platform/scene/TypeBuilder.h"

namespace raft {

void SetPositionAndRotation::Update() {
    const tide::Transform& target = targetObject->transform;
    transform().SetPosition(target.position());
    transform().SetRotation(target.rotation());
}

TIDE_COMPONENT(SetPositionAndRotation)

}  // namespace raft
