#pragma once
// Plays any clip of a list on a character without a state for each: on its first enable it wraps the
// animator's controller in a clip-override layer, and each switch puts the chosen clip into one named
// slot ("Idle") and restarts the playing state with a cross-fade. A switch locks further switches for
// `enableIn` seconds. A speed of 0.01 asks for the idle clip at speed 1.

#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"

namespace raft {

class AnimationMaster : public tide::Behaviour {
public:
    std::vector<tide::AssetRef<tide::AnimationClip>> animationClips;
    tide::Ref<tide::Animator> animatorComponent;
    tide::AssetRef<tide::AnimatorOverrideController> animatorOverrideController;
    int weaponIndex = 0;
    bool setAnimation = false;
    int idleIndex = 2;
    int lastIndex = 0;
    float transitionDuration = 0;
    float animationSpeed = 1;
    float enableIn = 0.5f;
    tide::AssetRef<tide::AnimationClip> currentAnimation;
    bool setupDone = false;
    std::string currentBaseAnimationName = "Idle";

    void OnEnable() override;
    void PlayAnimation(int index, float newAnimationSpeed);

    template <class B>
    static void Describe(B& b) {
        b.Field("animationClips", &AnimationMaster::animationClips);
        b.Field("animatorComponent", &AnimationMaster::animatorComponent);
        b.Field("weaponIndex", &AnimationMaster::weaponIndex);
        b.Field("setAnimation", &AnimationMaster::setAnimation);
        b.Field("idleIndex", &AnimationMaster::idleIndex);
        b.Field("lastIndex", &AnimationMaster::lastIndex);
        b.Field("transitionDuration", &AnimationMaster::transitionDuration);
        b.Field("animationSpeed", &AnimationMaster::animationSpeed);
        b.Field("enableIn", &AnimationMaster::enableIn);
        b.Field("setupDone", &AnimationMaster::setupDone);
        b.Field("currentBaseAnimationName", &AnimationMaster::currentBaseAnimationName);
        b.Method("PlayAnimation", &AnimationMaster::PlayAnimation);
    }

private:
    // The clip at `index`, or null with one error naming the index (nothing is switched then).
    const tide::AssetRef<tide::AnimationClip>* Clip(int index, const char* what) const;
    tide::Routine EnableAnimation();
};

}  // namespace raft
