#include "core/GameStateManager.h"

#include <algorithm>

#include "control/JoystickControler.h"
#include "core/TriggerOnRaft.h"
#include "core/TriggerUnderwater.h"
#include "economy/MainManager.h"
#include "fish/FishManager.h"
#include "fish/StackManager.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/TypeBuilder.h"
#include "progression/OnboardingManager.h"

namespace raft {

void GameStateManager::Awake() {
    if (!Instance.Register(*this)) return;
}

void GameStateManager::OnEnable() {
    TriggerOnRaft::OnRaft.Add(this, &GameStateManager::OnRaft);
    TriggerUnderwater::Underwater.Add(this, &GameStateManager::Underwater);
}

void GameStateManager::OnDisable() {
    TriggerOnRaft::OnRaft.Remove(this, &GameStateManager::OnRaft);
    TriggerUnderwater::Underwater.Remove(this, &GameStateManager::Underwater);
}

void GameStateManager::Start() {
    defaultPlayerPosition = raftPlayer->transform.position();
    defaultPlayerRotation = raftPlayer->transform.rotation();
    playerControl = tide::Ref<CharacterControllerMover>(raftPlayer->GetComponent<CharacterControllerMover>());
    if (!playerControl)
        tide::Log::Error("{}: no CharacterControllerMover on {}; the walker cannot be stopped or restarted",
                         DebugName(), raftPlayer->path());
}

void GameStateManager::UnlockLvl1() { onBoardFishCaught = true; }

void GameStateManager::Underwater() {
    // Only from raft play: not while entering, underwater, or in the moment before the character is back.
    if (!raftPlayer->activeSelf() || currentUnderwaterState) return;
    currentUnderwaterState = true;
    StartRoutine(PlayerEnterAnim());
    StartRoutine(StartSubWowMoment());
}

tide::Routine GameStateManager::PlayerEnterAnim() {
    // A finger held through the entry must not go on to steer the submarine.
    JoystickControler::WaitForNewTouch();
    if (playerControl) playerControl->movementActive = false;
    StackManager::Instance->HandPileToTails();
    cmEnterSubAnim->SetActive(true);
    raftCamera->SetActive(false);
    waterSplashVfx->SetActive(true);
    sumbarineAnimator->SetTrigger("openGlass");

    tide::Transform& player = raftPlayer->transform;
    tide::Transform* body = player.childCount() > 0 ? &player.GetChild(0) : nullptr;
    if (!body) tide::Log::Error("{}: {} has no child body to turn into the hatch", DebugName(), raftPlayer->path());
    const glm::vec3 p0 = player.position();
    const glm::vec3 s0 = player.localScale();
    const glm::quat r0 = body ? body->rotation() : glm::quat(1, 0, 0, 0);
    playerAnimator->SetTrigger("doFlip");

    // Counted in physics steps. Summed in double and compared within the engine's 1e-6 s, so that the
    // 55th step of 0.02 s counts as reaching 1.1 s and the glass closes on it.
    double elapsed = 0;
    while (elapsed + 1e-6 < static_cast<double>(subWowDuration)) {
        const float t = std::clamp(static_cast<float>(elapsed / subWowDuration), 0.0f, 1.0f);
        const glm::vec3 hatch = playerEnterPosition->transform.position();
        player.SetPosition(p0 + (hatch - p0) * t);
        player.SetLocalScale(s0 + (0.5f * s0 - s0) * t);
        if (body) body->SetRotation(tide::Nlerp(r0, tide::LookRotation(player.right(), {0, 1, 0}), t));
        co_await tide::NextPhysicsStep{};
        elapsed += tide::Time::fixedDeltaTime();
    }
    sumbarineAnimator->SetTrigger("closeGlass");
}

tide::Routine GameStateManager::StartSubWowMoment() {
    co_await tide::Seconds{subWowDuration + 0.5f};
    underwaterCamera->SetActive(true);
    cmEnterSubAnim->SetActive(false);
    raftCamera->SetActive(false);
    raftPlayer->SetActive(false);
    raftPlayer->transform.SetLocalScale(glm::vec3(1));

    submarineDriver->SetActive(true);
    submarineController->SetEnabled(true);
    submarineChildRotation->isActive = true;
    sumbarineAnimator->SetBool(submarineWorkTriggerName, true);
    sumbarineAnimator->SetBool(submarineIdleTriggerName, false);
    submarineController->StartDropping();
    JoystickControler::WaitForNewTouch();

    StackManager::Instance->RefreshTail();
    StackManager::Instance->ForgetBubbleLists();

    waterSplashVfx->SetActive(false);
    fishCatcher->SetActive(true);
}

void GameStateManager::OnRaft() {
    // Every announcement counts, whatever the state: each one starts its own return.
    // A finger held through the return must not walk the character straight back into the sea.
    JoystickControler::WaitForNewTouch();
    if (playerControl) playerControl->movementActive = true;
    sumbarineAnimator->SetBool(submarineIdleTriggerName, true);
    sumbarineAnimator->SetBool(submarineWorkTriggerName, false);
    submarineChildRotation->isActive = false;
    raftCamera->SetActive(true);
    underwaterCamera->SetActive(false);

    if (onBoardFishCaught && OnboardingManager::Instance->lvlOfUnlock <= 0) {
        onBoardFishCaught = false;
        OnboardingManager::Instance->UnlockNextPartOfRaft();
        // The rest of the return must still happen without a spawner, so it is told, not thrown.
        if (FishManager::Instance)
            FishManager::Instance->Createfish(0);
        else
            tide::Log::Error("{}: no fish spawner in the scene, so layer 0 is not stocked", DebugName());
    }

    submarineDriver->SetActive(false);
    submarineController->ResetInput();
    submarineController->SetEnabled(false);  // back at its starting pose
    fishCatcher->SetActive(false);
    waterSplashVfx->SetActive(true);
    MainManager::Instance->DisableMaxUI();
    StackManager::Instance->DeactivateTail();
    StartRoutine(EnableIn(enableRaftPlayerIn));
}

tide::Routine GameStateManager::EnableIn(float afterTime) {
    co_await tide::Seconds{afterTime};
    raftPlayer->transform.SetPositionAndRotation(defaultPlayerPosition, defaultPlayerRotation);
    if (auto* mover = raftPlayer->GetComponent<CharacterControllerMover>()) {
        // Standing still until the stick moves again.
        if (mover->lookObject) mover->lookObject->transform.SetRotation(glm::quat(1, 0, 0, 0));
        mover->direction = glm::vec3(0);
        mover->magnitude = 0;
    }
    raftPlayer->SetActive(true);
    JoystickControler::WaitForNewTouch();
    waterSplashVfx->SetActive(false);
    currentUnderwaterState = false;
    StackManager::Instance->AddFishOnPlayerBubblesNew();
}

TIDE_COMPONENT(GameStateManager)

}  // namespace raft
