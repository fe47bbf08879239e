/*
 * Gives the mesh's world bounds by carrying localBounds through the object's transform, and always
 * reports success.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {

bool MeshRenderer::GetWorldBounds(Bounds& out) const {
    const Transform& t = sceneObject().transform;
    out = localBounds.Transformed(t);
    return true;
}

TIDE_COMPONENT(MeshRenderer)

}  // namespace tide
