#include "fx/SurfacingCamera.h"

#include <glm/common.hpp>

#include <algorithm>

#include "platform/render/RenderSystem.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void SurfacingCamera::TakeRest() {
    if (restTaken_) return;
    restTaken_ = true;
    restPosition_ = transform().localPosition();
    restRotation_ = transform().localRotation();
    if (const auto* lens = GetComponent<tide::Camera>()) restFieldOfView_ = lens->fieldOfView;
}

void SurfacingCamera::Apply(float k) {
    lift_ = k;
    transform().SetLocalPosition(glm::mix(restPosition_, surfaceOffset, k));
    transform().SetLocalRotation(tide::Nlerp(restRotation_, tide::LookRotation(surfaceAim - surfaceOffset), k));
    if (auto* lens = GetComponent<tide::Camera>()) lens->fieldOfView = glm::mix(restFieldOfView_, surfaceFieldOfView, k);
}

void SurfacingCamera::OnEnable() {
    TakeRest();
    armed_ = false;
    Apply(0);
}

void SurfacingCamera::Update() {
    const tide::SceneObject* sub = submarine.get();
    if (!sub) return;
    const float depth = surfaceHeight - sub->transform.position().y;
    if (depth >= liftFrom) armed_ = true;
    if (!armed_) return;
    const float span = std::max(liftFrom - liftTo, 1e-3f);
    const float t = std::clamp((liftFrom - depth) / span, 0.0f, 1.0f);
    const float k = t * t * (3 - 2 * t);
    if (k != lift_) Apply(k);
}

void SurfacingCamera::OnDisable() {
    if (restTaken_ && lift_ != 0) Apply(0);
    const tide::Camera* home = homeView.get();
    if (tide::RenderSystem* view = scene().engine().FindSystem<tide::RenderSystem>(); home && view)
        view->CutFrom(tide::RenderSystem::PoseOf(*home));
}

TIDE_COMPONENT(SurfacingCamera)

}  // namespace raft
