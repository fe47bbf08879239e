/*
 * Turns the stored input into one capsule move per physics step. FixedUpdate works from the
 * m_Grounded that the previous step's move left: on the ground the velocity is rebuilt from input
 * or slope, in the air it carries over and gravity adds up. Sliding fills m_Hit for the slide
 * branch, with the contact point stored by OnControllerColliderHit as its fallback. Start has to
 * run first, as it caches the controller and derives the probe length and slope limit.
 */
#include "control/CharacterMovement.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/runtime/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {
namespace {

constexpr float kDiagonal = 0.7071f;
constexpr glm::vec3 kUp{0, 1, 0};

}  // namespace

void CharacterMovement::OnFell(float fallDistance) { tide::Log::Info("Fell {:.7g} units", fallDistance); }

void CharacterMovement::Start() {
    m_Transform = &transform();
    m_Controller = GetComponent<tide::CharacterController>();
    if (!m_Controller)
        tide::Log::Error("CharacterMovement on {}: the object has no CharacterController; it will not move",
                         sceneObject().path());
    m_Speed = m_WalkSpeed;
    if (m_Controller) {
        m_RayDistance = m_Controller->height * 0.5f + m_Controller->radius;
        // Slightly under the capsule's own limit, so a slope exactly at that limit already counts
        // as steep.
        m_SlideLimit = m_Controller->slopeLimit - 0.1f;
    }
    // Starting at the full count allows a jump on the first grounded step.
    m_JumpTimer = m_AntiBunnyHopFactor;
}

void CharacterMovement::Update() {
    if (m_ToggleRun && m_Grounded && tide::Input::GetButtonDown("Run"))
        m_Speed = m_Speed == m_WalkSpeed ? m_RunSpeed : m_WalkSpeed;
}

bool CharacterMovement::Sliding() {
    const glm::vec3 position = m_Transform->position();
    bool found = tide::Physics::Raycast(position, -kUp, m_RayDistance, m_Hit);
    if (!found) found = tide::Physics::Raycast(m_ContactPoint + kUp, -kUp, m_Hit);
    if (!found) {
        m_Hit = {};
        return false;
    }
    // Rounding can push the dot product just past 1, where acos would return NaN.
    const float slope = glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(m_Hit.normal), kUp), -1.0f, 1.0f)));
    const bool steep = slope > m_SlideLimit;
    return (steep && m_SlideWhenOverSlopeLimit) || (m_SlideOnTaggedObjects && m_Hit.collider->CompareTag("Slide"));
}

void CharacterMovement::FixedUpdate() {
    if (!m_Controller) return;
    const float h = tide::Time::fixedDeltaTime();
    const float x = std::clamp(m_Input.x, -1.0f, 1.0f);
    const float y = std::clamp(m_Input.y, -1.0f, 1.0f);
    // Full input (1, 1) becomes about (0.71, 0.71), length 1; (1, 0.2) is scaled as well.
    const float f = (x == 0 || y == 0) ? 1.0f : (m_LimitDiagonalSpeed ? kDiagonal : 1.0f);
    const glm::quat facing = m_Transform->rotation();

    if (m_Grounded) {
        const bool slide = Sliding();
        if (m_Falling) {
            m_Falling = false;
            const float height = m_Transform->position().y;
            // With a threshold of 10, a fall from 20 to 9 reports 11, while landing at exactly 10
            // reports nothing.
            if (height < m_FallStartLevel - m_FallingThreshold) OnFell(m_FallStartLevel - height);
        }
        if (!m_ToggleRun) m_Speed = tide::Input::GetKey("LeftShift") ? m_RunSpeed : m_WalkSpeed;
        if (slide) {
            // Straight down the slope: (n.x, -n.y, n.z) with its part along n taken out.
            const glm::vec3 n = glm::normalize(m_Hit.normal);
            glm::vec3 down{n.x, -n.y, n.z};
            down -= glm::dot(down, n) * n;
            const float length = glm::length(down);
            // A normal of (0.6, 0.8, 0) gives the direction (0.8, -0.6, 0). Level ground leaves
            // length 0, which must not be divided by.
            m_MoveDirection = length > 1e-6f ? down / length * m_SlideSpeed : glm::vec3(0);
            m_PlayerControl = false;
        } else {
            m_MoveDirection = facing * glm::vec3(x * f, -m_AntiBumpFactor, y * f) * m_Speed;
            m_PlayerControl = true;
        }
        // Counts only grounded steps with the button up, so holding it doesn't repeat the jump.
        if (!tide::Input::GetButton("Jump")) {
            ++m_JumpTimer;
        } else if (m_JumpTimer >= m_AntiBunnyHopFactor) {
            m_MoveDirection.y = m_JumpSpeed;
            m_JumpTimer = 0;
        }
    } else {
        if (!m_Falling) {
            m_Falling = true;
            m_FallStartLevel = m_Transform->position().y;
        }
        // After a slide, steering stays off in the air until a grounded step walks again.
        if (m_AirControl && m_PlayerControl)
            m_MoveDirection = facing * glm::vec3(x * m_Speed * f, m_MoveDirection.y, y * m_Speed * f);
    }

    m_MoveDirection.y -= m_Gravity * h;
    m_Grounded = tide::Has(m_Controller->Move(m_MoveDirection * h), tide::CollisionFlags::Below);
}

void CharacterMovement::OnControllerColliderHit(const tide::ControllerHit& hit) { m_ContactPoint = hit.point; }

TIDE_COMPONENT(CharacterMovement)

}  // namespace raft
