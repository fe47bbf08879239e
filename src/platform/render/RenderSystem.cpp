#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <bit>

#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Engine.h"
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

int RenderSystem::screenWidth() const { return engine_.screenSize().x; }
int RenderSystem::screenHeight() const { return engine_.screenSize().y; }

// Asked once per renderer, so the lens is compared bit for bit in one test. Bits that differ where the
// values are equal (0 and -0) only cost a rebuild; a NaN kept is replaced the same way each time.
bool RenderSystem::CacheFits(const Camera& c) const {
    const Cache& k = cache_;
    if (k.camera != &c || k.order != c.activation_ || k.pose != c.sceneObject().transform.poseVersion()) return false;
    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    const uint32_t lens = (bits(k.fov) ^ bits(c.fieldOfView)) | (bits(k.nearClip) ^ bits(c.nearClipPlane)) |
                          (bits(k.farClip) ^ bits(c.farClipPlane)) | (bits(k.size) ^ bits(c.orthographicSize));
    return lens == 0 && k.width == screenWidth() && k.height == screenHeight() && k.ortho == c.orthographic;
}

// Out of line: the common case, a fitting cache, stays short.
[[gnu::noinline]] void RenderSystem::Rebuild(const Camera& c) {
    Cache& k = cache_;
    k.camera = &c;
    k.order = c.activation_;
    k.pose = c.sceneObject().transform.poseVersion();
    k.fov = c.fieldOfView, k.nearClip = c.nearClipPlane, k.farClip = c.farClipPlane, k.size = c.orthographicSize;
    k.width = screenWidth(), k.height = screenHeight();
    k.ortho = c.orthographic;
    k.culler = FrustumCuller(c.frustum());
}

bool RenderSystem::SeenByAnyCamera(const Bounds& worldBounds) {
    const Camera* view = viewCamera();
    if (!view) return false;
    if (!CacheFits(*view)) Rebuild(*view);
    return cache_.culler.Intersects(worldBounds);
}

}  // namespace tide
