#pragma once
// Eases its object toward `target` while isEnabled: each frame it covers easing(speed) of the distance
// left, and destroys its object once within 0.5 of the target, or at once when the target is gone.
// Picked-up coins carry one.

#include "platform/anim/Easing.h"
#include "platform/anim/Tween.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tide {
class SceneObject;
}

namespace raft {

class MoveToTargetEasing : public tide::Behaviour {
public:
    bool isEnabled = false;
    tide::Ref<tide::SceneObject> target;
    float speed = 0.15f;  // the eased fraction's parameter, per frame
    tide::Ease easing = tide::Ease::InOutSine;

    template <class B>
    static void Describe(B& b) {
        b.Field("isEnabled", &MoveToTargetEasing::isEnabled);
        b.Field("target", &MoveToTargetEasing::target);
        b.Field("speed", &MoveToTargetEasing::speed);
        b.Field("easing", &MoveToTargetEasing::easing);
    }

    void Update() override;

    // Places `instance` at `from`, then over 0.65 s carries it to `to` (followed as it moves): x and z
    // by InOutQuad, y by OutBack with overshoot 1. Returns the playing sequence.
    static tide::Sequence AnimateFromTo(tide::SceneObject& instance, tide::SceneObject& from, tide::SceneObject& to);

private:
    bool gone_ = false;
};

}  // namespace raft
