#include "platform/render/RenderSystem.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace tide {

Camera* RenderSystem::viewCamera() const {
    if (!viewKnown_ || (view_ && !(view_->IsAlive() && view_->isLive()))) {
        view_ = FindView();
        viewKnown_ = true;
    }
    return view_;
}

Camera* RenderSystem::FindView() const {
    Camera* best = nullptr;
    for (const auto& r : live_)
        if (Camera* c = r.get(); c && c->isLive() && (!best || c->activation_ > best->activation_)) best = c;
    return best;
}

void RenderSystem::CameraLive(Camera& camera) {
    camera.activation_ = nextOrder_++;
    viewKnown_ = false;
    for (const auto& r : live_)
        if (r.get() == &camera) return;
    live_.emplace_back(&camera);
}

void RenderSystem::CameraGone(Camera& camera) {
    camera.activation_ = 0;
    viewKnown_ = false;
    view_ = nullptr;
    if (cache_.camera == &camera) cache_.camera = nullptr;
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

const FrustumCuller& RenderSystem::CullerOf(const Camera& c) {
    const uint32_t pose = c.transform().poseVersion();
    Cache& k = cache_;
    if (k.camera != &c || k.order != c.activation_ || k.pose != pose || k.fov != c.fieldOfView ||
        k.nearClip != c.nearClipPlane || k.farClip != c.farClipPlane || k.size != c.orthographicSize ||
        k.width != width_ || k.height != height_ || k.ortho != c.orthographic) {
        k = {&c, c.activation_, pose, c.fieldOfView, c.nearClipPlane, c.farClipPlane, c.orthographicSize, width_,
             height_, c.orthographic, FrustumCuller(c.frustum())};
    }
    return k.culler;
}

bool RenderSystem::SeenByAnyCamera(const Bounds& worldBounds) {
    const Camera* view = viewCamera();
    return view && CullerOf(*view).Intersects(worldBounds);
}

}  // namespace tide
