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

std::string KeepAside(const std::string& saveKey, const std::string& text, const std::string& why) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string key = fmt::format("{}.unreadable-{}", saveKey, stamp);
    for (int n = 2; tide::Settings().HasKey(key); ++n) key = fmt::format("{}.unreadable-{}-{}", saveKey, stamp, n);
    tide::Settings().SetString(key, text);
    tide::Log::Error("the saved game under '{}' could not be used ({}); it is kept unchanged under '{}' and play "
                     "goes on from a new save",
                     saveKey, why, key);
    return key;
}

TIDE_COMPONENT(SaveImplementation)
TIDE_COMPONENT(SavedEntityImplementation)

}  // namespace SaveManager
