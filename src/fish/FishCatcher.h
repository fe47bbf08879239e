#pragma once
// The submarine's catch volume. A fish that enters it while the hold has room is marked caught,
// counted against the fish capacity, added to the inventory, taken off the spawner's count of the
// current layer, and pulled into the submarine while it shrinks away. With the hold full, any touch
// flashes the capacity-full indicator instead. The game state switches this object on only underwater.

#include <string>

#include "platform/anim/Animator.h"
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class FishCatcher : public tide::Behaviour {
public:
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
    // Holds the catcher for the absorb time after an attached catch; there is no effect to show yet.
    tide::Routine ShowAbsorb();
};

}  // namespace raft
