#pragma once
// Hops its object onto `target` once isEnabled is set: numJumps hops of height jumpForce over
// jumpDuration seconds, landing on where the target was when the jump began. On landing it shows
// `prefab` (when one was set as the jump began) and destroys its own object. A SoundPlayer on the same object plays as the jump begins.

#include "platform/anim/Tween.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tide {
class SceneObject;
}

namespace raft {

class JumpToTarget : public tide::Behaviour {
public:
    bool isEnabled = false;
    tide::Ref<tide::SceneObject> target;
    tide::Ref<tide::SceneObject> prefab;
    float jumpForce = 2;
    float jumpDuration = 1;
    int numJumps = 1;

    template <class B>
    static void Describe(B& b) {
        b.Field("isEnabled", &JumpToTarget::isEnabled);
        b.Field("target", &JumpToTarget::target);
        b.Field("prefab", &JumpToTarget::prefab);
        b.Field("jumpForce", &JumpToTarget::jumpForce);
        b.Field("jumpDuration", &JumpToTarget::jumpDuration);
        b.Field("numJumps", &JumpToTarget::numJumps);
    }

    void Update() override;
    const tide::Tween& jump() const { return jump_; }

private:
    void Landed(bool prefabWasEmpty);
    tide::Tween jump_;
};

}  // namespace raft
