/*
 * Takes a share of the current scale each frame, so the shrinking slows as the object gets
 * smaller, until a delayed destroy removes it.
 */
#include "fx/ScaleAndDestroy.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void ScaleAndDestroy::Update() {
    tide::Transform& t = transform();
    const glm::vec3 s = t.localScale();
    // With the defaults and a 0.02 s frame, a scale of 1 loses 1 / 2 * 0.02 * 10 = 0.1 and becomes
    // 0.9.
    t.SetLocalScale(s - s / scaleDividingBy * tide::Time::deltaTime() * speed);
}

void ScaleAndDestroy::Destroy() { tide::Destroy(sceneObject(), destroyInTime); }

TIDE_COMPONENT(ScaleAndDestroy)

}  // namespace raft
