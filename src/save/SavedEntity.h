#pragma once
// One saved unit: a component with a stable text id. Listeners on its object or below attach to it and
// share its bag.

#include <string>

#include "platform/runtime/Signal.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "save/ISavedEntityListener.h"
#include "save/SavedEntityData.h"

namespace SaveManager {

template <class T>
class SaveManager;

template <class T>
class SavedEntity : public tide::Behaviour {
public:
    std::string id;
    // Each carries the record to write or read: the one the save or load hands over.
    tide::Signal<SavedEntity&, SavedEntityData&> onSaveState;
    tide::Signal<SavedEntity&, SavedEntityData&> onLoadSaveState;
    bool ignore = false;
    SavedEntityData* savedData = nullptr;  // the record of the last load: what a late listener reads
    bool isDirty = false;

    const std::string& Id() const { return id; }
    bool Ignore() const { return ignore || id.empty(); }
    bool IsDirty() const { return isDirty; }
    virtual SaveManager<T>* GetSaveManager() { return nullptr; }

    // Listeners write into the record they are handed: after a change of id it is another than the
    // last load's.
    void GetSaveState(SavedEntityData& record) { onSaveState.Invoke(*this, record); }
    void SetSaveState(SavedEntityData& record) {
        savedData = &record;
        onLoadSaveState.Invoke(*this, record);
    }
    void SetDirty(bool dirty) { isDirty = dirty; }

    // `listener` is the component itself; handlers skip it once it is destroyed.
    void AddListener(tide::Component& component, ISavedEntityListener& listener) {
        tide::Ref<tide::Component> alive(component);
        ISavedEntityListener* l = &listener;
        (void)onSaveState.Add([alive, l](SavedEntity&, SavedEntityData& record) {
            if (alive) l->SaveState(record);
        });
        (void)onLoadSaveState.Add([alive, l](SavedEntity&, SavedEntityData& record) {
            if (alive) l->LoadSavedState(record);
        });
        // Every listener of the entity reads its keys again, not only the new one.
        if (savedData) onLoadSaveState.Invoke(*this, *savedData);
    }
};

}  // namespace SaveManager
