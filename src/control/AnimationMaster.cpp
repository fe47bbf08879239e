/*
 * OnEnable builds the override layer once and fades to the idle clip; PlayAnimation later swaps
 * the clip in that same slot and fades the playing state into itself. Both look the clip up
 * through Clip first, so a bad index leaves the slot and the speed as they were. They share the
 * lock setAnimation, which PlayAnimation sets and the EnableAnimation routine clears.
 * PlayAnimation relies on the layer that OnEnable made.
 */
#include "control/AnimationMaster.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {
namespace {

constexpr float kIdleRequest = 0.01f;
constexpr float kMinSpeed = 0.001f;
constexpr float kMaxSpeed = 10;

}  // namespace

const tide::AssetRef<tide::AnimationClip>* AnimationMaster::Clip(int index, const char* what) const {
    if (index >= 0 && static_cast<std::size_t>(index) < animationClips.size()) return &animationClips[index];
    tide::Log::Error("AnimationMaster on {}: {} {} is outside animationClips (0..{}); nothing is switched",
                     sceneObject().path(), what, index, static_cast<long long>(animationClips.size()) - 1);
    return nullptr;
}

void AnimationMaster::OnEnable() {
    if (!setupDone) {
        if (!animatorComponent) {
            tide::Animator* own = GetComponent<tide::Animator>();
            if (own) animatorComponent = tide::Ref(*own);
        }
        auto overrides = std::make_shared<tide::AnimatorOverrideController>();
        overrides->controller = animatorComponent->controller;
        animatorOverrideController = overrides;
        animatorComponent->SetOverrideController(animatorOverrideController);
        setupDone = true;
    }
    const auto* idle = Clip(idleIndex, "idleIndex");
    if (!idle) return;
    animatorOverrideController->SetClip(currentBaseAnimationName, *idle);
    animatorComponent->speed = 1;
    animatorComponent->CrossFadeInFixedTime(animatorComponent->currentState().name, transitionDuration);
    StartRoutine(EnableAnimation());
}

void AnimationMaster::PlayAnimation(int index, float newAnimationSpeed) {
    if (setAnimation) return;
    // The idle request plays the idle clip at its own pace, whatever index came with it.
    const bool idle = std::fabs(newAnimationSpeed - kIdleRequest) <= 1e-6f;
    if (idle) index = idleIndex;
    const auto* clip = Clip(index, idle ? "idleIndex" : "index");
    if (!clip) return;
    // Locked only once the clip is known, so a request with a bad index doesn't block the next
    // one.
    setAnimation = true;
    // A speed of 25 becomes 10, and 0 or -3 becomes 0.001.
    animationSpeed = idle ? 1 : std::clamp(newAnimationSpeed, kMinSpeed, kMaxSpeed);
    animatorOverrideController->SetClip(currentBaseAnimationName, *clip);
    currentAnimation = *clip;
    animatorComponent->speed = animationSpeed;
    animatorComponent->CrossFade(animatorComponent->currentState().name, transitionDuration);
    lastIndex = index;
    StartRoutine(EnableAnimation());
}

// OnEnable starts this too, so a lock still set when the component is enabled opens after the same
// wait.
tide::Routine AnimationMaster::EnableAnimation() {
    co_await tide::Seconds{enableIn};
    setAnimation = false;
}

TIDE_COMPONENT(AnimationMaster)

}  // namespace raft
