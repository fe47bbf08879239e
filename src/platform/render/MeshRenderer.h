#pragma once
// Draws a mesh at its object. Its bounds are the mesh's box carried into the world.

#include "platform/render/Renderer.h"

namespace tide {

class MeshRenderer : public Renderer {
public:
    Bounds localBounds{{0, 0, 0}, {1, 1, 1}};  // the mesh's box in the object's space: a unit cube unless set

    template <class B>
    static void Describe(B& b) {
        b.Field("localBounds", &MeshRenderer::localBounds);
    }

    bool GetWorldBounds(Bounds& out) const override;
};

}  // namespace tide
