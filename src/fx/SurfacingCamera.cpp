/*
 * Turns the submarine's depth into a lift from 0 to 1 and blends the camera's position, aim and
 * field of view by it. Follow measures the depth, Smooth and HeightAt derive lift and height from
 * it, and Apply writes the pose and remembers both values. The rest pose has to be taken before
 * the first Apply, since it is one end of the blend.
 */
#include "fx/SurfacingCamera.h"

#include <glm/common.hpp>

#include <algorithm>

#include "platform/anim/Easing.h"
#include "platform/render/RenderSystem.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void SurfacingCamera::TakeRest() {
    // Read once, on the first enable: a later read could take a lifted pose for the rest.
    if (restTaken_) return;
    restTaken_ = true;
    restPosition_ = transform().localPosition();
    restRotation_ = transform().localRotation();
    if (const auto* lens = GetComponent<tide::Camera>()) restFieldOfView_ = lens->fieldOfView;
}

namespace {
float Smooth(float from, float to, float depth) {
    // From 3.5 to 0.6, a depth of 2.05 gives 1.45 / 2.9 = 0.5. The floor on the divisor avoids
    // dividing by zero when both depths are equal.
    const float t = std::clamp((from - depth) / std::max(from - to, 1e-3f), 0.0f, 1.0f);
    return tide::SmoothStep(t);
}
}  // namespace

float SurfacingCamera::HeightAt(float k, float depth) const {
    const float y = glm::mix(restPosition_.y, surfaceOffset.y, k);
    if (!(breakDepth > liftTo)) return y;
    // Under the water until the submarine's top breaks it, then up with it.
    constexpr float kUnder = 0.1f;
    // Height is measured up from the submarine, so the surface lies `depth` above it: at depth 2
    // the view is held to 1.9 at most.
    if (depth >= breakDepth) return std::min(y, depth - kUnder);
    // Starting from the height held at the break keeps the view from jumping there. The inner call
    // takes the branch above, so it goes one level deep.
    const float atBreak = HeightAt(Smooth(liftFrom, liftTo, breakDepth), breakDepth);
    return glm::mix(atBreak, surfaceOffset.y, Smooth(breakDepth, liftTo, depth));
}

void SurfacingCamera::Apply(float k, float height) {
    lift_ = k;
    height_ = height;
    glm::vec3 at = glm::mix(restPosition_, surfaceOffset, k);
    at.y = height;
    // Aimed at a point moving from the one the rest view looks at (nearest the submarine) to the
    // surface view's, so a view held low under the water still looks at the submarine.
    const glm::vec3 restForward = restRotation_ * glm::vec3(0, 0, 1);
    // The point on the rest view's line nearest the parent's origin: from (0, 2, -6) looking along
    // +z it is (0, 2, 0).
    const glm::vec3 restAim = restPosition_ + restForward * glm::dot(-restPosition_, restForward);
    transform().SetLocalPosition(at);
    // At lift 0 the stored rotation goes back exactly, with any roll that an aim direction cannot
    // carry.
    transform().SetLocalRotation(k == 0 ? restRotation_ : tide::LookRotation(glm::mix(restAim, surfaceAim, k) - at));
    if (auto* lens = GetComponent<tide::Camera>()) lens->fieldOfView = glm::mix(restFieldOfView_, surfaceFieldOfView, k);
}

void SurfacingCamera::OnEnable() {
    TakeRest();
    armed_ = followDive;
    Apply(0, restPosition_.y);
    if (!followDive) return;
    // Posed before the cut below, so the view cuts to the followed pose and not to the rest.
    Follow();
    if (tide::RenderSystem* view = scene().engine().FindSystem<tide::RenderSystem>()) view->Cut();
}

void SurfacingCamera::Update() { Follow(); }

void SurfacingCamera::Follow() {
    const tide::SceneObject* sub = submarine.get();
    if (!sub) return;
    const float depth = surfaceHeight - sub->transform.position().y;
    if (depth >= liftFrom) armed_ = true;
    if (!armed_) return;
    const float k = Smooth(liftFrom, liftTo, depth);
    const float height = HeightAt(k, depth);
    // Smooth clamps, so beyond the range the lift repeats exactly and this comparison holds.
    // Height is compared too, as it can change with depth while the lift stays put.
    if (k != lift_ || height != height_) Apply(k, height);
}

void SurfacingCamera::OnDisable() {
    if (restTaken_ && lift_ != 0) Apply(0, restPosition_.y);
    const tide::Camera* home = homeView.get();
    if (tide::RenderSystem* view = scene().engine().FindSystem<tide::RenderSystem>(); home && view)
        view->CutFrom(tide::RenderSystem::PoseOf(*home));
}

TIDE_COMPONENT(SurfacingCamera)

}  // namespace raft
