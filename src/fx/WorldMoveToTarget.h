#pragma once
// Glides its object in a straight line to a world point at `speed` units per second. It picks up the
// first skinned mesh below it on its first frame and carries `onVisible`, but neither changes the
// motion.

#include <glm/vec3.hpp>

#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace raft {

class WorldMoveToTarget : public tide::Behaviour {
public:
    float speed = 0.5f;
    glm::vec3 targetPosition{0};
    bool onVisible = false;
    tide::Ref<tide::SkinnedMeshRenderer> skin;

    template <class B>
    static void Describe(B& b) {
        b.Field("speed", &WorldMoveToTarget::speed);
        b.Field("targetPosition", &WorldMoveToTarget::targetPosition);
        b.Field("onVisible", &WorldMoveToTarget::onVisible);
        b.Field("skin", &WorldMoveToTarget::skin);
    }

    void Start() override;
    void Update() override;
};

}  // namespace raft
