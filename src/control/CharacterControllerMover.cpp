#include "control/CharacterControllerMover.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "control/JoystickControler.h"
#include "economy/MoveToUI.h"
#include "inventory/InventorySystem.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Time.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void CharacterControllerMover::OnEnable() {
    JoystickControler::GetJoystick.Add(this, &CharacterControllerMover::OnInputUI);
}

void CharacterControllerMover::OnDisable() {
    JoystickControler::GetJoystick.Remove(this, &CharacterControllerMover::OnInputUI);
}

void CharacterControllerMover::OnInputUI(glm::vec2 directionUI, bool) {
    // A release always stops: a lift while the walk is held (a pile paying out) would otherwise leave
    // the old direction to walk on, off the raft, once it is let go.
    if (movementActive || directionUI == glm::vec2(0.0f)) direction = {directionUI.x, 0.0f, directionUI.y};
}

void CharacterControllerMover::Start() {
    tide::CharacterController* own = GetComponent<tide::CharacterController>();
    controller = tide::Ref<tide::CharacterController>(own);
    if (!own)
        throw tide::ContentError(
            DebugName() + ": no CharacterController on this object; add one next to the walker (it will not move)");
}

void CharacterControllerMover::Walk(float dt) {
    groundedPlayer = controller->isGrounded();
    if (groundedPlayer && playerVelocity.y < 0) playerVelocity.y = 0;

    move = direction;
    controller->Move(move * dt * playerSpeed);

    // Three quarters of the way to the walk each frame; standing still only shortens the forward
    // vector, so an idle character keeps its facing.
    const float length = glm::length(move);
    const glm::vec3 towards = length > 0 ? move / length : glm::vec3(0.0f);
    tide::Transform& body = lookObject->transform;
    body.SetForward(glm::mix(body.forward(), towards, 0.75f));

    if (jump && groundedPlayer) {
        jump = false;
        playerVelocity.y += std::sqrt(std::max(0.0f, jumpHeight * -3.0f * gravityValue));
    }
    playerVelocity.y += gravityValue * dt;
    controller->Move(playerVelocity * dt);

    magnitude = std::max(std::abs(direction.x), std::abs(direction.z));
    if (animator) {
        const float current = animator->GetFloat("speed");
        animator->SetFloat("speed", current + (magnitude - current) * speedSmoothing);
    }
}

void CharacterControllerMover::Update() {
    // Without a controller (reported on the first frame) there is nothing to move.
    if (movementActive && controller) Walk(tide::Time::deltaTime());
    if (!InventorySystem::Instance) {
        if (!reportedNoInventory_)
            tide::Log::Error("{}: there is no InventorySystem in the scene; \"isCarrying\" stays as it is",
                             DebugName());
        reportedNoInventory_ = true;
        return;
    }
    animator->SetBool("isCarrying", !InventorySystem::Instance->currentInventory.empty());
}

void CharacterControllerMover::OnTriggerEnter(tide::Collider& other) {
    tide::SceneObject& o = other.sceneObject();
    if (!o.CompareTag("coin")) return;
    if (auto* flight = o.GetComponent<MoveToUI>()) flight->SetEnabled(true);
}

TIDE_COMPONENT(CharacterControllerMover)

}  // namespace raft
