#pragma once
// Draws a mesh deformed by a chain of bones (transforms). Its bounds are localBounds carried through
// the root bone (its own object without one), grown to take in every live bone, so a tail that
// trails far behind its root still counts as seen wherever a bone is.
//
// It is drawn as a round tube through the live bones in order, `radius` thick at the first and
// narrowing to `tipRadius` at the last, in `color` (opaque).

#include <vector>

#include "platform/reflect/Color.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Ref.h"

namespace tide {

class SceneObject;

class SkinnedMeshRenderer : public Renderer {
public:
    std::vector<Ref<SceneObject>> bones;
    Ref<SceneObject> rootBone;
    Bounds localBounds{{0, 0, 0}, {1, 1, 1}};
    Color color;
    float radius = 0.12f;
    float tipRadius = 0.04f;

    template <class B>
    static void Describe(B& b) {
        b.Field("bones", &SkinnedMeshRenderer::bones);
        b.Field("rootBone", &SkinnedMeshRenderer::rootBone);
        b.Field("localBounds", &SkinnedMeshRenderer::localBounds);
        b.Field("color", &SkinnedMeshRenderer::color);
        b.Field("radius", &SkinnedMeshRenderer::radius);
        b.Field("tipRadius", &SkinnedMeshRenderer::tipRadius);
    }

    bool GetWorldBounds(Bounds& out) const override;
};

}  // namespace tide
