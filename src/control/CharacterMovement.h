#pragma once
// A first-person-style motor on the capsule character controller: walks or runs in the character's own
// frame from the input given to SetInput (x sideways, y forwards), jumps on "Jump" with a guard against
// bunny-hopping, slides down slopes past the capsule's limit or surfaces tagged "Slide", may steer in the
// air, and notices falls (OnFell). Runs at the physics step; "Run" toggling is read per frame.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Component.h"

namespace raft {

class CharacterMovement : public tide::Behaviour {
public:
    float m_WalkSpeed = 6;
    float m_RunSpeed = 11;
    bool m_LimitDiagonalSpeed = true;
    bool m_ToggleRun = false;
    float m_JumpSpeed = 8;
    float m_Gravity = 20;
    float m_FallingThreshold = 10;
    bool m_SlideWhenOverSlopeLimit = false;
    bool m_SlideOnTaggedObjects = false;
    float m_SlideSpeed = 12;
    bool m_AirControl = false;
    float m_AntiBumpFactor = 0.75f;
    int m_AntiBunnyHopFactor = 1;
    glm::vec2 m_Input{0};
    glm::vec3 m_MoveDirection{0};
    bool m_Grounded = false;

    float WalkSpeed() const { return m_WalkSpeed; }
    void SetWalkSpeed(float speed) { m_WalkSpeed = speed; }
    void SetInput(glm::vec2 input) { m_Input = input; }
    // Landing after a fall of more than m_FallingThreshold; the motor itself only logs it.
    virtual void OnFell(float fallDistance);

    void Start() override;
    void FixedUpdate() override;
    void OnControllerColliderHit(const tide::ControllerHit& hit) override;
    void Update() override;

    // The current ground speed (walk or run).
    float speed() const { return m_Speed; }

    template <class B>
    static void Describe(B& b) {
        b.Field("m_WalkSpeed", &CharacterMovement::m_WalkSpeed);
        b.Field("m_RunSpeed", &CharacterMovement::m_RunSpeed);
        b.Field("m_LimitDiagonalSpeed", &CharacterMovement::m_LimitDiagonalSpeed);
        b.Field("m_ToggleRun", &CharacterMovement::m_ToggleRun);
        b.Field("m_JumpSpeed", &CharacterMovement::m_JumpSpeed);
        b.Field("m_Gravity", &CharacterMovement::m_Gravity);
        b.Field("m_FallingThreshold", &CharacterMovement::m_FallingThreshold);
        b.Field("m_SlideWhenOverSlopeLimit", &CharacterMovement::m_SlideWhenOverSlopeLimit);
        b.Field("m_SlideOnTaggedObjects", &CharacterMovement::m_SlideOnTaggedObjects);
        b.Field("m_SlideSpeed", &CharacterMovement::m_SlideSpeed);
        b.Field("m_AirControl", &CharacterMovement::m_AirControl);
        b.Field("m_AntiBumpFactor", &CharacterMovement::m_AntiBumpFactor);
        b.Field("m_AntiBunnyHopFactor", &CharacterMovement::m_AntiBunnyHopFactor);
        b.Field("m_Input", &CharacterMovement::m_Input);
        b.Field("m_MoveDirection", &CharacterMovement::m_MoveDirection);
        b.Field("m_Grounded", &CharacterMovement::m_Grounded);
    }

private:
    // Probes the ground below (m_Hit) and tells whether it slides the character.
    bool Sliding();

    tide::CharacterController* m_Controller = nullptr;
    tide::Transform* m_Transform = nullptr;
    float m_Speed = 0;
    tide::RaycastHit m_Hit;
    float m_FallStartLevel = 0;
    bool m_Falling = false;
    float m_SlideLimit = 0;
    float m_RayDistance = 0;
    glm::vec3 m_ContactPoint{0};
    bool m_PlayerControl = false;
    int m_JumpTimer = 0;
};

}  // namespace raft
