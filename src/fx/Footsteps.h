#pragma once
// A footstep every `stride` units the character walks under the player's control, feet alternating
// (the second a pitch step above the first). A jump of more than a few strides in one frame (a
// teleport, the return to the raft) is not walking.

#include <glm/vec3.hpp>

#include "control/CharacterControllerMover.h"
#include "platform/scene/Component.h"
#include "platform/services/SoundPlayer.h"

namespace raft {

class Footsteps : public tide::Behaviour {
public:
    tide::Ref<tide::SoundPlayer> step;
    tide::Ref<CharacterControllerMover> mover;
    float stride = 0.6f;

    template <class B>
    static void Describe(B& b) {
        b.Field("step", &Footsteps::step).Required();
        b.Field("mover", &Footsteps::mover).Required();
        b.Field("stride", &Footsteps::stride);
    }

    void OnEnable() override;
    void Update() override;

private:
    glm::vec3 last_{0};
    float walked_ = 0;
    int foot_ = 0;
};

}  // namespace raft
