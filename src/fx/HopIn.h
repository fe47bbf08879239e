#pragma once
// A body that hops into place when its object shows in play: from the point `from` (the submarine's
// hatch, for the character back from a dive) along an arc `height` high, growing from `fromScale` of
// its size, over `time` seconds. Only the body moves: its object is already where the game put it.
// Shown while the scene loads or on its first frame it is simply there; hidden mid-hop, it is back.

#include <glm/vec3.hpp>

#include "platform/anim/Tween.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tide {
class SceneObject;
}

namespace raft {

class HopIn : public tide::Behaviour {
public:
    tide::Ref<tide::SceneObject> from;
    float height = 1.2f;
    float time = 0.45f;
    float fromScale = 0.5f;

    template <class B>
    static void Describe(B& b) {
        b.Field("from", &HopIn::from);
        b.Field("height", &HopIn::height);
        b.Field("time", &HopIn::time);
        b.Field("fromScale", &HopIn::fromScale);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Rest();

    glm::vec3 restPosition_{0};
    glm::vec3 restScale_{1};
    tide::Tween hop_;
};

}  // namespace raft
