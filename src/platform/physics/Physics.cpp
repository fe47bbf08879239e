/*
 * Passes ray queries on to the 3D physics world of the current engine, and lets a hit reach its
 * object and transform through the collider it stores. Without a collider both accessors throw
 * NullRefError.
 */
#include "platform/physics/Physics.h"

#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld3D.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace tide {

SceneObject& RaycastHit::sceneObject() const {
    if (!collider) throw NullRefError("this RaycastHit holds no collider (the ray hit nothing)");
    return collider->sceneObject();
}

Transform& RaycastHit::transform() const { return sceneObject().transform; }

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                      QueryTriggers triggers) {
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        Log::Error("Physics::Raycast: no engine is running, so there is nothing to hit");
        // Clears what an earlier query left in the caller's hit, so a false return never comes
        // with an old collider.
        hit = RaycastHit{};
        return false;
    }
    return engine->System<PhysicsWorld3D>().Raycast(origin, direction, maxDistance, hit, triggers);
}

}  // namespace tide
