#include "save/SaveImplementation.h"

#include "platform/scene/Scene.h"

namespace SaveManager {

SaveManager<SaveData>* SavedEntityImplementation::GetSaveManager() {
    if (!saveManager) saveManager = SaveImplementation::Instance.get();
    return saveManager.get();
}

void SaveImplementation::Awake() {
    Instance.Set(this);
    SaveManager<SaveData>::Awake();
}

void SaveImplementation::OnDestroy() {
    SaveManager<SaveData>::OnDestroy();
    if (Instance == this) Instance.Set(nullptr);
}

void SaveImplementation::OnInit() {
    entities.clear();
    for (SavedEntityImplementation* e : scene().FindAll<SavedEntityImplementation>(true)) entities.emplace_back(e);
}

void SaveImplementation::OnFixData(SaveData& document) {
    for (const auto& ref : entities)
        if (SavedEntityImplementation* e = ref.get(); e && !e->Ignore() && !document.Find(e->Id())) document.Add(e->Id());
}

void SaveImplementation::OnLoadData(SaveData& document) {
    for (const auto& ref : entities) {
        SavedEntityImplementation* e = ref.get();
        if (!e || e->Ignore()) continue;
        if (SavedEntityData* record = document.Find(e->Id())) {
            e->isDirty = false;
            e->SetSaveState(*record);
        }
    }
}

void SaveImplementation::OnSaveData(SaveData& document) {
    for (const auto& ref : entities) {
        SavedEntityImplementation* e = ref.get();
        if (!e || e->Ignore() || !e->isDirty) continue;
        if (SavedEntityData* record = document.Find(e->Id())) {
            e->isDirty = false;
            e->GetSaveState(*record);
        }
    }
}

TIDE_COMPONENT(SaveImplementation)
TIDE_COMPONENT(SavedEntityImplementation)

}  // namespace SaveManager
