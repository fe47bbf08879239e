#pragma once
// The game's save manager and saved entity, over the game's document.

#include <vector>

#include "core/SharedInstance.h"
#include "save/SaveData.h"
#include "save/SaveManager.h"
#include "save/SavedEntity.h"

namespace SaveManager {

class SaveImplementation;

class SavedEntityImplementation : public SavedEntity<SaveData> {
public:
    tide::Ref<SaveManager<SaveData>> saveManager;

    SaveManager<SaveData>* GetSaveManager() override;

    template <class B>
    static void Describe(B& b) {
        b.Field("id", &SavedEntityImplementation::id);
        b.Field("ignore", &SavedEntityImplementation::ignore);
        b.Field("saveManager", &SavedEntityImplementation::saveManager);
    }
};

class SaveImplementation : public SaveManager<SaveData> {
public:
    static inline raft::SharedInstance<SaveImplementation> Instance;
    std::vector<tide::Ref<SavedEntityImplementation>> entities;

    void Awake() override;
    void OnDestroy() override;
    void OnInit() override;
    void OnFixData(SaveData& document) override;
    void OnLoadData(SaveData& document) override;
    void OnSaveData(SaveData& document) override;

    template <class B>
    static void Describe(B& b) {
        b.Field("saveLocation", &SaveImplementation::saveLocation);
        b.Field("autoLoad", &SaveImplementation::autoLoad);
        b.Field("autoSave", &SaveImplementation::autoSave);
    }

private:
    // Where each entity's record was last found, by document and id: every save looks each entity up
    // twice (the fix-up, then the writes), and with hundreds of rocks the hashing was most of the
    // save's time on the main thread.
    struct Found {
        uint64_t document = 0;
        std::string id;
        SavedEntityData* record = nullptr;
    };
    std::vector<Found> found_;
    SavedEntityData* RecordOf(std::size_t i, const SavedEntityImplementation& e, SaveData& document);
};

}  // namespace SaveManager
