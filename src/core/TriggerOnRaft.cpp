/*
 * Fires one static signal on an exact name match, so listeners hear every such volume without
 * knowing which fired.
 */
#include "core/TriggerOnRaft.h"

#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void TriggerOnRaft::OnTriggerEnter(tide::Collider& other) {
    if (other.sceneObject().name == raftColliderName && !OnRaft.Empty()) OnRaft();
}

TIDE_COMPONENT(TriggerOnRaft)

}  // namespace raft
