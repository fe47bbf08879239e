#include "progression/OnboardingManager.h"

#include <algorithm>

#include "control/JoystickControler.h"
#include "platform/scene/TypeBuilder.h"
#include "save/SaveData.h"
#include "save/SaveManager.h"

namespace raft {

using Framework = SaveManager::SaveManager<SaveManager::SaveData>;

void OnboardingManager::Awake() {
    Instance.Register(*this);
    // Duplicate or not, it listens: the framework attaches it to the entity above it.
    Framework::AddListener(this);
}

void OnboardingManager::UnlockNextPartOfRaft() {
    updateRaftUnlocks();
    ++lvlOfUnlock;
    // The new stage is saved at once, not only at the end of a sequence (stage 3 has none).
    Framework::SetDirty(this, false);
}

void OnboardingManager::ShowParts(int count) {
    const tide::Ref<tide::SceneObject>* parts[] = {&raftLvl0, &raftLvl1, &raftLvl2, &raftLvl3};
    for (int i = 0; i < count; ++i) (*parts[i])->SetActive(true);
}

void OnboardingManager::updateRaftUnlocks() {
    switch (lvlOfUnlock) {
        case 0:
            StartRoutine(UnlockSequence(cmShop, raftLvl1));
            portalSub->SetActive(false);
            break;
        case 1:
            ShowParts(2);
            StartRoutine(UnlockSequence(cmUpgrades, raftLvl2));
            portalShop->SetActive(false);
            break;
        case 2:
            ShowParts(3);
            StartRoutine(UnlockSequence(cmUpgrades, raftLvl3));
            PortalUpgrade->SetActive(false);
            UIArrow->SetActive(false);
            break;
        case 3:
            ShowParts(4);
            PortalAquarium->SetActive(false);
            break;
        default:
            ShowParts(4);
            break;
    }
}

tide::Routine OnboardingManager::UnlockSequence(tide::Ref<tide::SceneObject> camera, tide::Ref<tide::SceneObject> part) {
    // The joystick drives nothing while the camera shows the new part, whichever way the routine ends.
    JoystickControler::SequenceStarted();
    struct SequenceEnd {
        ~SequenceEnd() { JoystickControler::SequenceEnded(); }
    } end;
    camera->SetActive(true);
    raftCamera->SetActive(false);
    revealing_.push_back(part.get());
    co_await tide::Seconds{1};
    part->SetActive(true);
    // Still revealing while the part comes up out of the sea: what points at it waits for it.
    co_await tide::Seconds{1};
    std::erase(revealing_, part.get());
    raftCamera->SetActive(true);
    camera->SetActive(false);
    Framework::SetDirty(this, false);
}

namespace {
struct SavedFlag {
    const char* key;
    tide::Ref<tide::SceneObject> OnboardingManager::*object;
    bool byDefault;
};
constexpr SavedFlag kFlags[] = {
    {"raftLvl0", &OnboardingManager::raftLvl0, true},        {"raftLvl1", &OnboardingManager::raftLvl1, false},
    {"raftLvl2", &OnboardingManager::raftLvl2, false},       {"raftLvl3", &OnboardingManager::raftLvl3, false},
    {"portalSub", &OnboardingManager::portalSub, false},     {"portalShop", &OnboardingManager::portalShop, false},
    {"PortalUpgrade", &OnboardingManager::PortalUpgrade, false}, {"PortalAquarium", &OnboardingManager::PortalAquarium, false},
    {"UIArrow", &OnboardingManager::UIArrow, false},
};
}  // namespace

void OnboardingManager::SaveState(SaveManager::SavedEntityData& data) {
    data.SetValue("lvlOfUnlock", lvlOfUnlock);
    for (const SavedFlag& f : kFlags) {
        const tide::SceneObject* object = (this->*f.object).get();
        const bool revealing = std::find(revealing_.begin(), revealing_.end(), object) != revealing_.end();
        data.SetValue(f.key, (this->*f.object)->activeSelf() || revealing);
    }
}

void OnboardingManager::LoadSavedState(SaveManager::SavedEntityData& data) {
    lvlOfUnlock = data.GetValue("lvlOfUnlock", 0);
    for (const SavedFlag& f : kFlags) (this->*f.object)->SetActive(data.GetValue(f.key, f.byDefault));
}

TIDE_COMPONENT(OnboardingManager)

}  // namespace raft
