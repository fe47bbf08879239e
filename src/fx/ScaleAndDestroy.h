#pragma once
// Shrinks its object from the moment it is live, by scale / scaleDividingBy x speed per second of the
// current size; Destroy() removes the object destroyInTime seconds later, shrinking all the while.
// Broken rock cells carry one.

#include "platform/scene/Component.h"

namespace raft {

class ScaleAndDestroy : public tide::Behaviour {
public:
    float scaleDividingBy = 2;
    float speed = 10;
    float destroyInTime = 0.5f;

    template <class B>
    static void Describe(B& b) {
        b.Field("scaleDividingBy", &ScaleAndDestroy::scaleDividingBy);
        b.Field("speed", &ScaleAndDestroy::speed);
        b.Field("destroyInTime", &ScaleAndDestroy::destroyInTime);
        b.Method("Destroy", &ScaleAndDestroy::Destroy);
    }

    void Update() override;
    void Destroy();
};

}  // namespace raft
