#include "platform/render/MeshRenderer.h"

#include "platform/scene/SceneObject.h"

namespace tide {

bool MeshRenderer::GetWorldBounds(Bounds& out) const {
    const Transform& t = transform();
    out = localBounds.Transformed(t.position(), t.rotation(), t.lossyScale());
    return true;
}

TIDE_COMPONENT(MeshRenderer)

}  // namespace tide
