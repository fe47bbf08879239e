/*
 * Keeps one integer in the save document: Awake registers the component with the save framework,
 * and the two listener callbacks write and read it under one key, with 0 when absent.
 */
#include "save/SavedObjectController.h"

#include "platform/scene/TypeBuilder.h"
#include "save/SaveData.h"
#include "save/SaveManager.h"

namespace raft {

using Framework = SaveManager::SaveManager<SaveManager::SaveData>;

void SavedObjectController::Awake() { Framework::AddListener(this); }

void SavedObjectController::SetValue(int v) {
    value = v;
    // Comes after the assignment, so a SaveState from here on writes the new value.
    Framework::SetDirty(this, false);
}

void SavedObjectController::SaveState(SaveManager::SavedEntityData& data) { data.SetValue("value", value); }
void SavedObjectController::LoadSavedState(SaveManager::SavedEntityData& data) { value = data.GetValue("value", 0); }

TIDE_COMPONENT(SavedObjectController)
TIDE_COMPONENT(MainManagerSave)
TIDE_COMPONENT(OnBoardingSave)

}  // namespace raft
