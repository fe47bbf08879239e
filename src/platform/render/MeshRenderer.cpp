#include "platform/render/MeshRenderer.h"

#include "platform/scene/SceneObject.h"

namespace tide {

bool MeshRenderer::GetWorldBounds(Bounds& out) const {
    out = localBounds.Transformed(transform().localToWorldMatrix());
    return true;
}

TIDE_COMPONENT(MeshRenderer)

}  // namespace tide
