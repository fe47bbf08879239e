#pragma once
// A panel that pops open: each time its object shows, it swells from `from` of its own size to its
// size with a little overshoot, over `time` seconds. Shown again mid-pop, it starts again from its own
// size, never from the shrunk one.

#include <glm/vec3.hpp>

#include "platform/anim/Tween.h"
#include "platform/scene/Component.h"

namespace raft {

class PopIn : public tide::Behaviour {
public:
    float from = 0.85f;
    float time = 0.2f;

    template <class B>
    static void Describe(B& b) {
        b.Field("from", &PopIn::from);
        b.Field("time", &PopIn::time);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec3 rest_{1};
    tide::Tween pop_;
};

}  // namespace raft
