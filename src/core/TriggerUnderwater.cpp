/*
 * Filters entries by exact object name and raises a static signal, keeping no state of its own
 * between entries.
 */
#include "core/TriggerUnderwater.h"

#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void TriggerUnderwater::OnTriggerEnter(tide::Collider& other) {
    if (other.sceneObject().name == waterColliderName && !Underwater.Empty()) Underwater();
}

TIDE_COMPONENT(TriggerUnderwater)

}  // namespace raft
