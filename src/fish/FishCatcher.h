#pragma once
// The submarine's catch volume. A fish that enters it while the hold has room is marked caught,
// counted against the fish capacity, added to the inventory, taken off the spawner's count of the
// current layer, and pulled into the submarine while it shrinks away. With the hold full, any touch
// flashes the capacity-full indicator instead. The game state switches this object on only underwater.
//
// Each catch switches absorbVfx on afresh (its burst plays again) for absorbingTime seconds, and the
// catch and the full touch are announced (OnCaught, OnFull) for the feedback that goes with them.

#include <string>

#include "platform/anim/Animator.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/Signal.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class FishCatcher : public tide::Behaviour {
public:
    static inline tide::Signal<tide::SceneObject&> OnCaught;  // the caught fish
    static inline tide::Signal<> OnFull;                      // a fish touched with the hold full

    bool playAnimation = true;
    bool attachToThis = true;  // pull caught fish into the catcher
    tide::Ref<tide::Animator> animator;
    std::string animationTriggerName;
    tide::Ref<tide::SceneObject> absorbVfx;
    float absorbingTime = 1;  // seconds

    void OnTriggerEnter(tide::Collider& other) override;

    template <class B>
    static void Describe(B& b) {
        b.Field("playAnimation", &FishCatcher::playAnimation);
        b.Field("attachToThis", &FishCatcher::attachToThis);
        b.Field("animator", &FishCatcher::animator);
        b.Field("animationTriggerName", &FishCatcher::animationTriggerName);
        b.Field("absorbVfx", &FishCatcher::absorbVfx);
        b.Field("absorbingTime", &FishCatcher::absorbingTime);
    }

private:
    // Shows the absorb effect for the absorb time after an attached catch.
    tide::Routine ShowAbsorb();
    int absorbs_ = 0;  // the latest catch's number: only its routine puts the effect away
};

}  // namespace raft
