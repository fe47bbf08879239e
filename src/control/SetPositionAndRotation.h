#pragma once
// Puts its object where `targetObject` is, turned as it is, every frame.

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class SetPositionAndRotation : public tide::Behaviour {
public:
    tide::Ref<tide::SceneObject> targetObject;

    void Update() override;

    template <class B>
    static void Describe(B& b) {
        b.Field("targetObject", &SetPositionAndRotation::targetObject).Required();
    }
};

}  // namespace raft
