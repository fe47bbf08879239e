#include "platform/render/RenderSystem.h"

#include <algorithm>
#include "platform/text/Numbers.h"

#include "platform/anim/Easing.h"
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

RenderSystem::ViewPose RenderSystem::PoseOf(const Camera& camera) {
    const Transform& t = camera.transform();
    return {t.position(), glm::normalize(t.rotation()), camera.shownFieldOfView(), camera.shownShift()};
}

void RenderSystem::CutFrom(const ViewPose& pose) {
    cut_ = true;
    snap_ = false;
    cutFrom_ = pose;
}

void RenderSystem::Cut() {
    snap_ = true;
    cut_ = false;
}

RenderSystem::ViewPose RenderSystem::viewPose() const {
    const Camera* camera = viewCamera();
    // Once this frame's end has run, its pose is the picture; before, the pose the end will show, so
    // whatever is placed by it during the frame sits where the picture puts it.
    if (!camera || shownFrame_ == engine_.time().frameCount) return pose_;
    float glide = 0;
    ViewPose from;
    return NextPose(*camera, glide, from);
}

RenderSystem::ViewPose RenderSystem::NextPose(const Camera& camera, float& glide, ViewPose& from) const {
    glide = std::min(1.0f, glide_ + engine_.time().unscaledDeltaTime / kGlideSeconds);
    from = from_;
    if (snap_) {
        glide = 1;
    } else if (cut_) {
        from = cutFrom_;
        glide = 0;
    } else if (&camera != shown_.get() && hasPose_) {
        // A switch: glide from what was shown, even when that was itself mid-glide.
        from = pose_;
        glide = 0;
    }
    ViewPose pose = PoseOf(camera);
    if (glide < 1) {
        const float s = SmoothStep(glide);
        pose.position = glm::mix(from.position, pose.position, s);
        pose.rotation = glm::slerp(from.rotation, pose.rotation, s);
        pose.fieldOfView = glm::mix(from.fieldOfView, pose.fieldOfView, s);
        pose.shift = glm::mix(from.shift, pose.shift, s);
    }
    return pose;
}

void RenderSystem::EndFrame() {
    Camera* camera = viewCamera();
    shownFrame_ = engine_.time().frameCount;
    if (!camera) {
        cut_ = snap_ = false;
        hasPose_ = false;
        shown_ = {};
        if (gliding()) ++glideStep_;
        glide_ = 1;
        return;
    }
    const bool wasGliding = gliding();
    float glide = 0;
    ViewPose from;
    pose_ = NextPose(*camera, glide, from);
    glide_ = glide;
    from_ = from;
    cut_ = snap_ = false;
    if (camera != shown_.get()) shown_ = Ref<Camera>(camera);
    if (gliding() || wasGliding) ++glideStep_;
    hasPose_ = true;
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
    auto bits = [](float f) { return BitCast<uint32_t>(f); };
    const uint32_t lens = (bits(k.fov) ^ bits(c.fieldOfView)) | (bits(k.nearClip) ^ bits(c.nearClipPlane)) |
                          (bits(k.farClip) ^ bits(c.farClipPlane)) | (bits(k.size) ^ bits(c.orthographicSize)) |
                          (bits(k.fit) ^ bits(c.fitAspect)) | (bits(k.fitShift) ^ bits(c.fitShift));
    return lens == 0 && k.glide == glideStep_ && k.width == screenWidth() && k.height == screenHeight() && k.ortho == c.orthographic;
}

// Out of line: the common case, a fitting cache, stays short.
[[gnu::noinline]] void RenderSystem::Rebuild(const Camera& c) {
    Cache& k = cache_;
    k.camera = &c;
    k.order = c.activation_;
    k.pose = c.sceneObject().transform.poseVersion();
    k.fov = c.fieldOfView, k.nearClip = c.nearClipPlane, k.farClip = c.farClipPlane, k.size = c.orthographicSize;
    k.fit = c.fitAspect;
    k.fitShift = c.fitShift;
    k.width = screenWidth(), k.height = screenHeight();
    k.ortho = c.orthographic;
    k.glide = glideStep_;
    k.culler = FrustumCuller(gliding() ? c.FrustumFrom(pose_.position, pose_.rotation, pose_.fieldOfView, pose_.shift) : c.frustum());
}

bool RenderSystem::SeenByAnyCamera(const Bounds& worldBounds) {
    const Camera* view = viewCamera();
    if (!view) return false;
    if (!CacheFits(*view)) Rebuild(*view);
    return cache_.culler.Intersects(worldBounds);
}

}  // namespace tide
