#pragma once
// Keeps its object (a camera) at `offset` from `target`, easing after it so a walk does not jerk the
// view: each second it closes all but exp(-1 / smoothTime) of the gap. Enabling it puts it on its
// place at once, so a view switched back to does not drift in. The rotation is left alone.

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tide {
class SceneObject;
}

namespace raft {

class FollowCamera : public tide::Behaviour {
public:
    tide::Ref<tide::SceneObject> target;
    glm::vec3 offset{0, 8, -8};
    float smoothTime = 0.25f;

    template <class B>
    static void Describe(B& b) {
        b.Field("target", &FollowCamera::target);
        b.Field("offset", &FollowCamera::offset);
        b.Field("smoothTime", &FollowCamera::smoothTime);
    }

    void OnEnable() override;
    void Update() override;
};

}  // namespace raft
