#pragma once
// Raft play or underwater play, and the two sequences between them. Entering the water: the walker
// stops, the carried bubbles hop towards their tails, the character flips into the hatch over
// subWowDuration (1.1 s) and the glass closes; at subWowDuration + 0.5 s (1.6 s) the view switches,
// the submarine takes over and dives, and the tail is rebuilt. Back at the raft: the submarine is put
// away at once and the character reappears enableRaftPlayerIn (0.5 s) later with the catch on its back.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <string>

#include "control/CharacterControllerMover.h"
#include "core/SharedInstance.h"
#include "platform/anim/Animator.h"
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "submarine/SubmarineChildRotation.h"
#include "submarine/SubmarineController.h"

namespace raft {

class GameStateManager : public tide::Behaviour {
public:
    static inline SharedInstance<GameStateManager> Instance;

    bool currentUnderwaterState = false;
    tide::Ref<tide::SceneObject> raftCamera;
    tide::Ref<tide::SceneObject> underwaterCamera;
    tide::Ref<tide::SceneObject> raftPlayer;  // its first child is the body turned during the entry
    tide::Ref<tide::SceneObject> submarineDriver;
    tide::Ref<SubmarineController> submarineController;
    tide::Ref<SubmarineChildRotation> submarineChildRotation;
    glm::vec3 defaultPlayerPosition{0};
    glm::quat defaultPlayerRotation{1, 0, 0, 0};
    float enableRaftPlayerIn = 0.5f;
    tide::Ref<tide::SceneObject> cmEnterSubAnim;
    float subWowDuration = 1.1f;
    float delayBeforeStartingWowSub = 1;
    tide::Ref<tide::SceneObject> playerEnterPosition;
    tide::Ref<tide::Animator> sumbarineAnimator;
    tide::Ref<tide::Animator> playerAnimator;
    std::string submarineIdleTriggerName;
    std::string submarineWorkTriggerName;
    tide::Ref<tide::SceneObject> waterSplashVfx;
    tide::Ref<CharacterControllerMover> playerControl;  // found on raftPlayer on the first frame
    tide::Ref<tide::SceneObject> fishCatcher;
    bool onBoardFishCaught = false;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    // The zone announcements.
    void Underwater();
    void OnRaft();
    // The onboarding fish was caught; it is paid out on the next return.
    void UnlockLvl1();

    template <class B>
    static void Describe(B& b) {
        b.Field("currentUnderwaterState", &GameStateManager::currentUnderwaterState);
        b.Field("raftCamera", &GameStateManager::raftCamera).Required();
        b.Field("underwaterCamera", &GameStateManager::underwaterCamera).Required();
        b.Field("raftPlayer", &GameStateManager::raftPlayer).Required();
        b.Field("submarineDriver", &GameStateManager::submarineDriver).Required();
        b.Field("submarineController", &GameStateManager::submarineController).Required();
        b.Field("submarineChildRotation", &GameStateManager::submarineChildRotation).Required();
        b.Field("defaultPlayerPosition", &GameStateManager::defaultPlayerPosition);
        b.Field("defaultPlayerRotation", &GameStateManager::defaultPlayerRotation);
        b.Field("enableRaftPlayerIn", &GameStateManager::enableRaftPlayerIn);
        b.Field("cmEnterSubAnim", &GameStateManager::cmEnterSubAnim).Required();
        b.Field("subWowDuration", &GameStateManager::subWowDuration);
        b.Field("delayBeforeStartingWowSub", &GameStateManager::delayBeforeStartingWowSub);
        b.Field("playerEnterPosition", &GameStateManager::playerEnterPosition).Required();
        b.Field("sumbarineAnimator", &GameStateManager::sumbarineAnimator).Required();
        b.Field("playerAnimator", &GameStateManager::playerAnimator).Required();
        b.Field("submarineIdleTriggerName", &GameStateManager::submarineIdleTriggerName);
        b.Field("submarineWorkTriggerName", &GameStateManager::submarineWorkTriggerName);
        b.Field("waterSplashVfx", &GameStateManager::waterSplashVfx).Required();
        b.Field("playerControl", &GameStateManager::playerControl);
        b.Field("fishCatcher", &GameStateManager::fishCatcher).Required();
        b.Field("onBoardFishCaught", &GameStateManager::onBoardFishCaught);
        b.Method("Underwater", &GameStateManager::Underwater);
        b.Method("OnRaft", &GameStateManager::OnRaft);
        b.Method("UnlockLvl1", &GameStateManager::UnlockLvl1);
    }

private:
    tide::Routine PlayerEnterAnim();
    tide::Routine StartSubWowMoment();
    tide::Routine EnableIn(float afterTime);
};

}  // namespace raft
