#include "platform/render/Renderer.h"

#include "platform/render/RenderSystem.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace tide {

Bounds Renderer::bounds() const {
    Bounds b;
    if (!GetWorldBounds(b)) b = {transform().position(), glm::vec3(0)};
    return b;
}

bool Renderer::isVisible() const {
    if (!isActiveAndEnabled()) return false;
    // The system outlives the scene, so the pointer stays good for this renderer's life.
    if (!system_) system_ = scene().engine().FindSystem<RenderSystem>();
    if (!system_) return false;  // no camera has ever gone live
    Bounds b;
    return GetWorldBounds(b) && system_->SeenByAnyCamera(b);
}

}  // namespace tide
