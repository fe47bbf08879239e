#pragma once
// A part of the raft that rises out of the sea when it is shown in play: from `depth` below its place
// to its place over `time` seconds, overshooting a little, with `splash` (an effect kept inactive)
// shown as it starts. Shown while the scene loads or on its first frame (a saved raft coming back) it
// is simply there. Hidden mid-rise, it is back at its place.

#include <glm/vec3.hpp>

#include "platform/anim/Tween.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tide {
class SceneObject;
}

namespace raft {

class RiseFromSea : public tide::Behaviour {
public:
    float depth = 3;
    float time = 0.7f;
    tide::Ref<tide::SceneObject> splash;

    template <class B>
    static void Describe(B& b) {
        b.Field("depth", &RiseFromSea::depth);
        b.Field("time", &RiseFromSea::time);
        b.Field("splash", &RiseFromSea::splash);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec3 rest_{0};
    tide::Tween rise_;
};

}  // namespace raft
