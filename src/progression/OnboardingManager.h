#pragma once
// The raft stage: how many unlocks are done. Each unlock reveals the next raft part with a short
// camera sequence and hides the marker of the step just completed; the stage and the objects' own
// active flags are kept in the save document.

#include <vector>

#include "core/SharedInstance.h"
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "save/ISavedEntityListener.h"

namespace raft {

class OnboardingManager : public tide::Behaviour, public SaveManager::ISavedEntityListener {
public:
    static inline SharedInstance<OnboardingManager> Instance;

    int lvlOfUnlock = 0;
    tide::Ref<tide::SceneObject> raftLvl0, raftLvl1, raftLvl2, raftLvl3;
    tide::Ref<tide::SceneObject> cmShop, cmUpgrades, cmAquarium;
    tide::Ref<tide::SceneObject> portalSub, portalShop, PortalUpgrade, PortalAquarium;
    tide::Ref<tide::SceneObject> UIArrow;

    void Awake() override;

    void UnlockNextPartOfRaft();
    void updateRaftUnlocks();
    // A part's camera sequence is running: the part is not shown yet, or still rising.
    bool Revealing() const { return !revealing_.empty(); }

    void SaveState(SaveManager::SavedEntityData& data) override;
    void LoadSavedState(SaveManager::SavedEntityData& data) override;

    template <class B>
    static void Describe(B& b) {
        b.Field("lvlOfUnlock", &OnboardingManager::lvlOfUnlock);
        b.Field("raftLvl0", &OnboardingManager::raftLvl0).Required();
        b.Field("raftLvl1", &OnboardingManager::raftLvl1).Required();
        b.Field("raftLvl2", &OnboardingManager::raftLvl2).Required();
        b.Field("raftLvl3", &OnboardingManager::raftLvl3).Required();
        b.Field("cmShop", &OnboardingManager::cmShop).Required();
        b.Field("cmUpgrades", &OnboardingManager::cmUpgrades).Required();
        b.Field("cmAquarium", &OnboardingManager::cmAquarium);
        b.Field("portalSub", &OnboardingManager::portalSub).Required();
        b.Field("portalShop", &OnboardingManager::portalShop).Required();
        b.Field("PortalUpgrade", &OnboardingManager::PortalUpgrade).Required();
        b.Field("PortalAquarium", &OnboardingManager::PortalAquarium).Required();
        b.Field("UIArrow", &OnboardingManager::UIArrow).Required();
        b.Field("raftCamera", &OnboardingManager::raftCamera).Required();
        b.Method("UnlockNextPartOfRaft", &OnboardingManager::UnlockNextPartOfRaft);
        b.Method("updateRaftUnlocks", &OnboardingManager::updateRaftUnlocks);
    }

private:
    tide::Routine UnlockSequence(tide::Ref<tide::SceneObject> camera, tide::Ref<tide::SceneObject> part);
    void ShowParts(int count);

    tide::Ref<tide::SceneObject> raftCamera;
    // Parts whose sequence has started but not yet shown them: a save made meanwhile (a quit within
    // the 2 s) writes them as shown, since the stage it writes already counts them.
    std::vector<const tide::SceneObject*> revealing_;
};

}  // namespace raft
