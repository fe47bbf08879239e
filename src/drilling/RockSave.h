#pragma once
// Remembers which of a rock's boxes are open (hidden) and hides them again on load.

#include "platform/scene/Component.h"
#include "save/ISavedEntityListener.h"

namespace raft {

class RockSave : public tide::Behaviour, public SaveManager::ISavedEntityListener {
public:
    void Awake() override;
    // After a box is hidden: the state goes out with the next periodic save.
    void Save();

    void SaveState(SaveManager::SavedEntityData& data) override;
    void LoadSavedState(SaveManager::SavedEntityData& data) override;

    template <class B>
    static void Describe(B& b) {
        b.Method("Save", &RockSave::Save);
    }
};

}  // namespace raft
