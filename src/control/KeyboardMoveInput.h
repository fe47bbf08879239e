#pragma once
// Feeds a CharacterMovement from the keyboard: W/A/S/D or the arrow keys as its input vector, and Tab
// to switch its running between holding left shift and toggling with the "Run" button (R). Jump is the
// motor's own "Jump" button (Space). For scenes a character walks by hand, like the yard.

#include "control/CharacterMovement.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class KeyboardMoveInput : public tide::Behaviour {
public:
    tide::Ref<CharacterMovement> motor;  // unset: the one on this object

    void Start() override;
    void Update() override;

    template <class B>
    static void Describe(B& b) {
        b.Field("motor", &KeyboardMoveInput::motor);
    }
};

}  // namespace raft
