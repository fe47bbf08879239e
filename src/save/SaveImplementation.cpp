/*
 * Connects the scene's saved entities with their records in the save document. OnInit collects the
 * entities, OnFixData adds the missing records, then OnLoadData hands records out or OnSaveData
 * gathers state from dirty entities. The fix-up has to run first, because the later steps do
 * nothing useful for an entity without a record.
 */
#include "save/SaveImplementation.h"

#include "platform/scene/Scene.h"
#include "platform/scene/TypeBuilder.h"

namespace SaveManager {

SaveManager<SaveData>* SavedEntityImplementation::GetSaveManager() {
    // Filled from the shared instance on first need; while that is null, the next call tries
    // again.
    if (!saveManager) saveManager = SaveImplementation::Instance.get();
    return saveManager.get();
}

void SaveImplementation::Awake() {
    Instance.Set(this);
    SaveManager<SaveData>::Awake();
}

void SaveImplementation::OnDestroy() {
    SaveManager<SaveData>::OnDestroy();
    // Another manager may have registered since, and its entry must stay.
    if (Instance == this) Instance.Set(nullptr);
}

void SaveImplementation::OnInit() {
    entities.clear();
    for (SavedEntityImplementation* e : scene().FindAll<SavedEntityImplementation>(true)) entities.emplace_back(e);
    // An index may now mean another entity, so the old cache is dropped.
    found_.assign(entities.size(), Found{});
}

SavedEntityData* SaveImplementation::RecordOf(std::size_t i, const SavedEntityImplementation& e, SaveData& document) {
    if (i >= found_.size()) found_.resize(entities.size());
    Found& f = found_[i];
    // The serial rejects a pointer into a replaced document, and the id rejects one from before
    // the entity's id changed.
    if (f.document == document.serial() && f.id == e.Id()) return f.record;
    SavedEntityData* record = document.Find(e.Id());
    if (record) f = {document.serial(), e.Id(), record};
    return record;
}

void SaveImplementation::OnFixData(SaveData& document) {
    for (std::size_t i = 0; i < entities.size(); ++i)
        if (SavedEntityImplementation* e = entities[i].get(); e && !e->Ignore() && !RecordOf(i, *e, document))
            found_[i] = {document.serial(), e->Id(), &document.Add(e->Id())};
}

void SaveImplementation::OnLoadData(SaveData& document) {
    for (std::size_t i = 0; i < entities.size(); ++i) {
        SavedEntityImplementation* e = entities[i].get();
        if (!e) continue;
        // A record of the document this load replaces would outlive it.
        SavedEntityData* record = e->Ignore() ? nullptr : RecordOf(i, *e, document);
        if (!record) {
            e->savedData = nullptr;
            continue;
        }
        e->isDirty = false;
        e->SetSaveState(*record);
    }
}

void SaveImplementation::OnSaveData(SaveData& document) {
    for (std::size_t i = 0; i < entities.size(); ++i) {
        SavedEntityImplementation* e = entities[i].get();
        if (!e || e->Ignore() || !e->isDirty) continue;
        if (SavedEntityData* record = RecordOf(i, *e, document)) {
            // Cleared only once a record is found, so an entity without one stays dirty for a
            // later save.
            e->isDirty = false;
            e->GetSaveState(*record);
        }
    }
}

TIDE_COMPONENT(SaveImplementation)
TIDE_COMPONENT(SavedEntityImplementation)

}  // namespace SaveManager
