#include "platform/render/RenderSystem.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace tide {

Camera* RenderSystem::viewCamera() const {
    Camera* best = nullptr;
    for (const auto& r : live_)
        if (Camera* c = r.get(); c && c->isLive() && (!best || c->activation_ > best->activation_)) best = c;
    return best;
}

void RenderSystem::CameraLive(Camera& camera) {
    camera.activation_ = nextOrder_++;
    for (const auto& r : live_)
        if (r.get() == &camera) return;
    live_.emplace_back(&camera);
}

void RenderSystem::CameraGone(Camera& camera) {
    camera.activation_ = 0;
    // A camera being destroyed is already marked, so its Ref tests empty: drop those too.
    std::erase_if(live_, [&](const Ref<Camera>& r) { return !r || r.get() == &camera; });
}

void RenderSystem::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("screen size {} x {} is not a size in pixels; keeping {} x {}", width, height, width_, height_);
        return;
    }
    width_ = width;
    height_ = height;
}

const Frustum& RenderSystem::FrustumOf(const Camera& c) {
    const uint32_t pose = c.transform().poseVersion();
    const float aspect = screenAspect();
    Cache& k = cache_;
    if (k.order != c.activation_ || k.pose != pose || k.fov != c.fieldOfView || k.nearClip != c.nearClipPlane ||
        k.farClip != c.farClipPlane || k.size != c.orthographicSize || k.aspect != aspect ||
        k.ortho != c.orthographic) {
        k = {c.activation_,      pose,   c.fieldOfView,  c.nearClipPlane, c.farClipPlane,
             c.orthographicSize, aspect, c.orthographic, c.frustum()};
    }
    return k.frustum;
}

bool RenderSystem::SeenByAnyCamera(const Bounds& worldBounds) {
    const Camera* view = viewCamera();
    return view && FrustumOf(*view).Intersects(worldBounds);
}

}  // namespace tide
