/*
 * Matches the entering object's name against the two configured names, stores the resulting state
 * and announces it to the listeners shared by all such volumes.
 */
#include "core/TriggerGameState.h"

#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void TriggerGameState::OnTriggerEnter(tide::Collider& other) {
    const std::string& name = other.sceneObject().name;
    if (name == waterColliderName) {
        // Set before the announcement, so a listener reading the flag sees the new state.
        underwater = true;
        if (!OnCollisionDetected.Empty()) OnCollisionDetected(true);
    }
    if (name == raftCollidername) {
        underwater = false;
        if (!OnCollisionDetected.Empty()) OnCollisionDetected(false);
    }
}

TIDE_COMPONENT(TriggerGameState)

}  // namespace raft
