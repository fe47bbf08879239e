#pragma once
// The raft walker: moves the player character's capsule along the joystick's direction on the
// horizontal plane (joystick right is world +x, up is world +z) at `playerSpeed`, pulls it down under
// gravity, turns the body (`lookObject`) towards the walk, and drives the animator's "speed" (smoothed
// per frame) and "isCarrying" (anything in the inventory).
//
// The capsule moves twice a frame: once for the walk, once for gravity and the jump. While
// `movementActive` is false joystick announcements are dropped and the character neither walks nor
// falls, but "isCarrying" still follows the inventory. A coin (tag "coin") that touches the character
// starts its flight to the money counter, moving or not. The joystick subscription follows the enabled
// state alone.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/anim/Animator.h"
#include "platform/physics/CharacterController.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class CharacterControllerMover : public tide::Behaviour {
public:
    glm::vec3 playerVelocity{0.0f};  // only y ever changes
    glm::vec3 direction{0.0f};
    bool groundedPlayer = false;
    float playerSpeed = 2;
    float jumpHeight = 1;
    float gravityValue = -9.81f;
    glm::vec3 move{0.0f};
    float magnitude = 0;
    tide::Ref<tide::CharacterController> controller;  // found on this object on the first frame
    bool jump = false;
    tide::Ref<tide::SceneObject> lookObject;
    float speedSmoothing = 0.25f;
    tide::Ref<tide::Animator> animator;
    bool movementActive = true;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(tide::Collider& other) override;

    // Joystick listener; firstTouch does not matter here.
    void OnInputUI(glm::vec2 directionUI, bool firstTouch);

    template <class B>
    static void Describe(B& b) {
        b.Field("playerVelocity", &CharacterControllerMover::playerVelocity);
        b.Field("direction", &CharacterControllerMover::direction);
        b.Field("groundedPlayer", &CharacterControllerMover::groundedPlayer);
        b.Field("playerSpeed", &CharacterControllerMover::playerSpeed);
        b.Field("jumpHeight", &CharacterControllerMover::jumpHeight);
        b.Field("gravityValue", &CharacterControllerMover::gravityValue);
        b.Field("move", &CharacterControllerMover::move);
        b.Field("magnitude", &CharacterControllerMover::magnitude);
        b.Field("controller", &CharacterControllerMover::controller);
        b.Field("jump", &CharacterControllerMover::jump);
        b.Field("lookObject", &CharacterControllerMover::lookObject).Required();
        b.Field("speedSmoothing", &CharacterControllerMover::speedSmoothing);
        b.Field("animator", &CharacterControllerMover::animator).Required();
        b.Field("movementActive", &CharacterControllerMover::movementActive);
    }

private:
    void Walk(float dt);

    bool reportedNoInventory_ = false;
};

}  // namespace raft
