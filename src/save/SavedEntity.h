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
    tide::Signal<SavedEntity&> onSaveState;
    tide::Signal<SavedEntity&> onLoadSaveState;
    bool ignore = false;
    SavedEntityData* savedData = nullptr;  // the document's record, handed over by the last load
    bool isDirty = false;

    const std::string& Id() const { return id; }
    bool Ignore() const { return ignore || id.empty(); }
    bool IsDirty() const { return isDirty; }
    virtual SaveManager<T>* GetSaveManager() { return nullptr; }

    // Listeners write into the entity's own bag, which is the document's record since the load.
    void GetSaveState(SavedEntityData&) { onSaveState.Invoke(*this); }
    void SetSaveState(SavedEntityData& record) {
        savedData = &record;
        onLoadSaveState.Invoke(*this);
    }
    void SetDirty(bool dirty) { isDirty = dirty; }

    // `listener` is the component itself; handlers skip it once it is destroyed.
    void AddListener(tide::Component& component, ISavedEntityListener& listener) {
        tide::Ref<tide::Component> alive(component);
        ISavedEntityListener* l = &listener;
        (void)onSaveState.Add([alive, l](SavedEntity& e) {
            if (alive && e.savedData) l->SaveState(*e.savedData);
        });
        (void)onLoadSaveState.Add([alive, l](SavedEntity& e) {
            if (alive && e.savedData) l->LoadSavedState(*e.savedData);
        });
        // Every listener of the entity reads its keys again, not only the new one.
        if (savedData) onLoadSaveState.Invoke(*this);
    }
};

}  // namespace SaveManager
