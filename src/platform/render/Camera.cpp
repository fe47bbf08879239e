/*
 * Turns a camera's lens settings and its object's pose into a world-space frustum, a view for the
 * UI and, on request, a picture in a texture. The shown field of view comes first, from the
 * screen's aspect; the shift follows from how far that field widened, and frustum() and View() use
 * both. RenderSystem is told when a camera is enabled or disabled, and supplies the view camera
 * and pose that the static methods read.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {

float Camera::aspect() const {
    const glm::ivec2 screen = scene().engine().screenSize();
    return static_cast<float>(screen.x) / static_cast<float>(screen.y);
}

float Camera::FieldOfViewAt(float aspect) const {
    // Leaves the field as set when fitting is off, the picture is wide enough or a value is
    // unusable; the negated tests catch NaN as well.
    if (!(fitAspect > 0) || !(aspect > 0) || aspect >= fitAspect || !(fieldOfView > 0 && fieldOfView < 180))
        return fieldOfView;
    // Half the width is tan(field / 2) * aspect, so the tangent is scaled to keep it: 60 degrees
    // with fitAspect 0.5625 shows about 71.6 at aspect 0.45.
    const float half = std::atan(std::tan(glm::radians(fieldOfView) * 0.5f) * fitAspect / aspect);
    return std::min(glm::degrees(2 * half), 170.0f);
}

float Camera::ShiftAt(float aspect) const {
    const float shown = FieldOfViewAt(aspect);
    // The exact comparison works because FieldOfViewAt returns fieldOfView itself when it does not
    // widen.
    if (orthographic || shown == fieldOfView || !std::isfinite(fitShift)) return 0;
    // From 60 to 71.6 degrees this is about 0.722 - 0.577 = 0.144; fitShift 1 raises the centre by
    // that much, so the bottom edge stays at -0.577.
    const float extra = std::tan(glm::radians(shown) * 0.5f) - std::tan(glm::radians(fieldOfView) * 0.5f);
    return std::clamp(fitShift, -1.0f, 1.0f) * extra;
}

Frustum Camera::frustum() const {
    const Transform& t = transform();
    return FrustumFrom(t.position(), t.rotation(), shownFieldOfView(), shownShift());
}

Frustum Camera::FrustumFrom(const glm::vec3& position, const glm::quat& rotation, float fieldOfView,
                            float shift) const {
    float fov = fieldOfView, nearClip = nearClipPlane, farClip = farClipPlane, size = orthographicSize;
    bool bad = false;
    if (!(fov > 0 && fov < 180)) fov = 60, bad = true;
    if (!(nearClip > 0) || !std::isfinite(nearClip)) nearClip = 0.3f, bad = true;
    // Checked after near is settled, since far must lie beyond it: near -1 and far 0.2 become 0.3
    // and 1000.3.
    if (!(farClip > nearClip) || !std::isfinite(farClip)) farClip = nearClip + 1000, bad = true;
    if (!(size > 0) || !std::isfinite(size)) size = 5, bad = true;
    if (!(fitAspect >= 0) || !std::isfinite(fitAspect)) bad = true;  // FieldOfViewAt leaves it out
    if (bad && !warned_) {
        warned_ = true;
        Log::Warning(
            "{}: fieldOfView {} (needs 0..180), near {} (> 0), far {} (> near), orthographicSize {} (> 0), "
            "fitAspect {} (>= 0): using workable values instead",
            DebugName(), fieldOfView, nearClipPlane, farClipPlane, orthographicSize, fitAspect);
    }
    if (orthographic) return Frustum::Orthographic(position, rotation, size, aspect(), nearClip, farClip);
    return Frustum::Perspective(position, rotation, fov, aspect(), nearClip, farClip, std::isfinite(shift) ? shift : 0);
}

CameraView Camera::View() const {
    CameraView v;
    v.position = transform().position();
    v.rotation = transform().rotation();
    v.verticalFieldOfView = shownFieldOfView();
    v.verticalShift = shownShift();
    v.nearClip = nearClipPlane;
    v.farClip = farClipPlane;
    // Without a render system screenSize keeps CameraView's default.
    if (const RenderSystem* r = scene().engine().FindSystem<RenderSystem>())
        v.screenSize = {static_cast<float>(r->screenWidth()), static_cast<float>(r->screenHeight())};
    return v;
}

bool Camera::ShownView(CameraView& view) {
    const Camera* camera = Main();
    if (!camera) return false;
    view = camera->View();
    // Only pose, field and shift are replaced; clip planes and screen size stay the view camera's.
    const RenderSystem::ViewPose pose = camera->scene().engine().System<RenderSystem>().viewPose();
    view.position = pose.position;
    view.rotation = pose.rotation;
    view.verticalFieldOfView = pose.fieldOfView;
    view.verticalShift = pose.shift;
    return true;
}

Camera* Camera::Main() {
    Engine* e = Engine::TryCurrent();
    RenderSystem* r = e ? e->FindSystem<RenderSystem>() : nullptr;
    return r ? r->viewCamera() : nullptr;
}

bool Camera::Render() {
    if (!targetTexture) {
        Log::Error("{}: Render needs a targetTexture to draw into", DebugName());
        return false;
    }
    // An empty text from Problem() means the target can be drawn into.
    if (std::string why = targetTexture->Problem(); !why.empty()) {
        Log::Error("{}: cannot render into {}", DebugName(), why);
        return false;
    }
    CameraRenderer* renderer = scene().engine().System<RenderSystem>().cameraRenderer();
    if (!renderer) {
        Log::Error("{}: nothing renders in this run (a headless run renders with --render); no picture drawn",
                   DebugName());
        return false;
    }
    return renderer->RenderInto(*this, *targetTexture);
}

void Camera::OnEnable() { scene().engine().System<RenderSystem>().CameraLive(*this); }

void Camera::OnDisable() {
    // FindSystem may give null here, and then there is no system to tell.
    if (RenderSystem* r = scene().engine().FindSystem<RenderSystem>()) r->CameraGone(*this);
}

TIDE_COMPONENT(Camera)

}  // namespace tide
