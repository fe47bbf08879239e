#pragma once
// The smallest saved-entity listener: one integer kept through the save document.

#include "platform/scene/Component.h"
#include "save/ISavedEntityListener.h"

namespace raft {

class SavedObjectController : public tide::Behaviour, public SaveManager::ISavedEntityListener {
public:
    int value = 0;

    void Awake() override;
    void SetValue(int v);
    void SaveState(SaveManager::SavedEntityData& data) override;
    void LoadSavedState(SaveManager::SavedEntityData& data) override;

    template <class B>
    static void Describe(B& b) {
        b.Field("value", &SavedObjectController::value);
        b.Method("SetValue", &SavedObjectController::SetValue);
    }
};

// Markers only: they carry no behaviour.
class MainManagerSave : public tide::Behaviour {};
class OnBoardingSave : public tide::Behaviour {};

}  // namespace raft
