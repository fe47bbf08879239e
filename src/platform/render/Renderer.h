#pragma once
// Renderer: what draws something at its object. Every renderer has world bounds and answers whether
// a camera sees it this frame (render/RenderSystem.h for the rule). Mesh, skinned-mesh and particle
// renderers derive from it.

#include "platform/render/Bounds.h"
#include "platform/scene/Component.h"

namespace tide {

class RenderSystem;

class Renderer : public Behaviour {
public:
    // The world-space box around what it draws; false when it draws nothing now (no particles).
    virtual bool GetWorldBounds(Bounds& out) const = 0;
    // The world box, or a box of no size at the object's position when it draws nothing.
    Bounds bounds() const;
    // Enabled on an active object, drawing something, and inside the frustum of a camera that renders
    // this frame.
    bool isVisible() const;

private:
    mutable RenderSystem* system_ = nullptr;
};

}  // namespace tide
