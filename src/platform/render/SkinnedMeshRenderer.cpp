#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/scene/SceneObject.h"

namespace tide {

bool SkinnedMeshRenderer::GetWorldBounds(Bounds& out) const {
    const SceneObject* root = rootBone.get();
    const Transform& t = root ? root->transform : transform();
    out = localBounds.Transformed(t.localToWorldMatrix());
    for (const auto& bone : bones)
        if (const SceneObject* b = bone.get()) out.Encapsulate(b->transform.position());
    return true;
}

TIDE_COMPONENT(SkinnedMeshRenderer)

}  // namespace tide
