#pragma once
// Draws its object to its parent's origin, a fixed distance per frame (not per second), shrinking it
// too when `scale` is set. Caught fish and paid-out money models carry one.

#include "platform/scene/Component.h"

namespace raft {

class MoveToTarget : public tide::Behaviour {
public:
    float speedy = 0.1f;  // local distance per frame
    bool scale = false;

    template <class B>
    static void Describe(B& b) {
        b.Field("speedy", &MoveToTarget::speedy);
        b.Field("scale", &MoveToTarget::scale);
    }

    void Update() override;
};

}  // namespace raft
