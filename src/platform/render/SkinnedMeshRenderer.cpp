#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {

bool SkinnedMeshRenderer::GetWorldBounds(Bounds& out) const {
    // Most meshes have no root bone: an unset Ref needs no lookup.
    const SceneObject* root = rootBone.WasSet() ? rootBone.get() : nullptr;
    const Transform& t = root ? root->transform : sceneObject().transform;
    out = localBounds.Transformed(t);
    for (const auto& bone : bones)
        if (const SceneObject* b = bone.get()) out.Encapsulate(b->transform.position());
    return true;
}

TIDE_COMPONENT(SkinnedMeshRenderer)

}  // namespace tide
