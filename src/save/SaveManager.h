#pragma once
// The saved-entity framework: a save manager per scene keeps one JSON document in the stored settings
// under "save_data", hands each saved entity its record on the first frame, and writes the document
// back when something was marked dirty (a check every 2 s; the text is made on a background thread
// and stored on the main thread through the task queue). A change made just before the application
// quits is written on quit.
//
// With the location PersistentDataFolder the document is its own file beside the stored settings,
// "<data folder>/save_data.json", written crash-safely (temporary file, flush, rename, flush of the
// folder) by a background writer.
//
// A stored text that cannot be read is kept aside (under a second key "save_data.unreadable-<UTC time>",
// or as the file renamed to "save_data.json.unreadable-<UTC time>"), named in the one error logged, so
// the next save cannot overwrite the player's progress; play goes on from defaults. A text that is read
// but not all of it could be used (a record without data, a value a listener cannot use) is loaded as
// far as it goes and kept aside the same way, once (the file is copied, "save_data.json.original-...").

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/log/Log.h"
#include "platform/reflect/Enum.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/SettingsSystem.h"
#include "platform/storage/SettingsWriter.h"
#include "save/SavedEntity.h"
#include "save/TaskController.h"

namespace SaveManager {

enum class SaveLocation { StoredSettings = 0, PersistentDataFolder = 1 };
TIDE_ENUM(SaveLocation, StoredSettings, PersistentDataFolder)

// Keeps a stored text that was not used as written under a key of its own, once (a copy already kept
// is reused), and says where and whether the rest of it was loaded (`usable`).
std::string KeepAside(const std::string& saveKey, const std::string& text, const std::string& why, bool usable);
// The same for the document's own file: renamed aside, never written over.
// False when it could not be moved: then nothing may be written over it.
bool KeepFileAside(const std::string& path, const std::string& why);
// For a file that was partly loaded: a copy of it beside it, once. False when no copy could be made.
bool KeepFileCopy(const std::string& path, const std::string& text, const std::string& why);
std::string DocumentPath(const std::string& saveKey);

template <class T>
class SaveManager : public tide::Behaviour {
public:
    static constexpr int ExecutionOrder = -500;

    SaveLocation saveLocation = SaveLocation::StoredSettings;
    std::unique_ptr<T> savedData = std::make_unique<T>();
    bool autoLoad = true;
    bool autoSave = false;
    bool isDirty = false;
    bool saving = false;
    tide::Ref<TaskController> taskController;

    virtual std::string SaveKey() const { return "save_data"; }

    void Awake() override {
        taskController = GetComponent<TaskController>();
        if (!taskController) taskController = &sceneObject().template AddComponent<TaskController>();
        OnInit();
    }
    void Start() override {
        if (autoLoad) LoadData();
        StartRoutine(PeriodicSave());
    }
    // The app may be killed in the background without a quit: write now.
    void OnApplicationPause(bool paused) override {
        if (paused) SaveNow();
    }
    void OnApplicationQuit() override { SaveNow(); }
    void OnDestroy() override {
        if (taskController) taskController->WaitForBackground();
    }

    virtual void OnInit() {}
    virtual void OnSaveData(T&) {}
    virtual void OnLoadData(T&) {}
    virtual void OnFixData(T&) {}

    T& SavedData() { return *savedData; }
    bool AutoSave() const { return autoSave; }
    void SetAutoSave(bool enabled) { ToggleAutoSave(enabled); }
    void ToggleAutoSave(bool enabled) { autoSave = enabled; }

    void LoadData() {
        // The worker may be reading the document this replaces: let it finish, and drop the save it
        // made, which the reloaded state supersedes.
        if (taskController) taskController->WaitForBackground();
        ++saveGeneration_;
        saving = false;
        const std::string text = ReadStored();
        std::string error;
        std::unique_ptr<T> document = FromJson(text, error);
        const bool usable = document != nullptr;
        FixData(document);
        SavedEntityData::TakeConversionFailures();
        OnLoadData(*document);
        if (const int unused = SavedEntityData::TakeConversionFailures(); unused > 0)
            error += fmt::format("{}{} of its values could not be used as stored (named above)",
                                 error.empty() ? "" : "; ", unused);
        if (!error.empty()) SetAside(text, error, usable);
        savedData = std::move(document);
    }

    void SetDirty() { isDirty = true; }

    template <class E>
    static void FixLength(std::vector<E>& list, int length) {
        list.resize(static_cast<std::size_t>(std::max(0, length)));
    }

    // Attaches a listener component to the nearest saved entity on its object or above.
    static void AddListener(tide::Component* component) {
        if (!component) return;
        auto* listener = dynamic_cast<ISavedEntityListener*>(component);
        SavedEntity<T>* entity = Nearest(component);
        if (listener && entity) entity->AddListener(*component, *listener);
    }
    static void SetDirty(tide::Component* component, bool saveNow) {
        SavedEntity<T>* entity = Nearest(component);
        if (!entity || !dynamic_cast<ISavedEntityListener*>(component)) return;
        entity->SetDirty(true);
        if (SaveManager* m = entity->GetSaveManager()) {
            m->SetDirty();
            if (saveNow) m->StartSave();
        }
    }
    static void Refresh(tide::Component* component) {
        SavedEntity<T>* entity = Nearest(component);
        if (!entity || !dynamic_cast<ISavedEntityListener*>(component)) return;
        if (SaveManager* m = entity->GetSaveManager()) m->Refresh();
    }

private:
    static SavedEntity<T>* Nearest(tide::Component* component) {
        return component ? component->sceneObject().template GetComponentInParent<SavedEntity<T>>(true) : nullptr;
    }

    tide::Routine PeriodicSave() {
        for (;;) {
            if (!saving && isDirty) StartSave();
            co_await tide::Seconds{2};
        }
    }

    void Refresh() {
        // New records go into the document a save in flight may be reading.
        if (taskController) taskController->WaitForBackground();
        OnInit();
        OnFixData(*savedData);
        OnLoadData(*savedData);
    }

    void FixData(std::unique_ptr<T>& document) {
        if (!document) document = std::make_unique<T>();
        OnFixData(*document);
    }

    // Starts a save; refused while one is in flight.
    void StartSave() {
        if (saving) return;
        isDirty = false;
        saving = true;
        FixData(savedData);
        OnSaveData(*savedData);
        const uint64_t generation = ++saveGeneration_;
        const T* document = savedData.get();
        tide::Ref<SaveManager> self(this);
        tide::Ref<TaskController> queue = taskController;
        auto text = std::make_shared<std::string>();
        // The document is not touched on the main thread while `saving` is set.
        queue->RunOnBackground([document, text] { *text = ToJson(document); });
        // Stored at the next task pass whatever the worker's timing (it has had a frame to finish), so
        // the same play always stores the same thing at the same frame and a replay ends alike.
        queue->RunOnMainThread(
            [self, queue, generation, text] {
                if (TaskController* q = queue.get()) q->WaitForBackground();
                SaveManager* m = self.get();
                if (!m || generation != m->saveGeneration_) return;  // a quit save or a reload came after
                m->Store(*text);
                m->saving = false;
            },
            0);
    }

    // On quit: finish the save in flight and write whatever is dirty now, on this thread.
    void SaveNow() {
        if (taskController) taskController->WaitForBackground();
        if (!isDirty && !saving) return;
        isDirty = false;
        FixData(savedData);
        OnSaveData(*savedData);
        ++saveGeneration_;
        Store(ToJson(savedData.get()));
        saving = false;
        FinishFileWrites();
    }

    std::string ReadStored() {
        if (saveLocation == SaveLocation::StoredSettings) return tide::Settings().GetString(SaveKey(), "");
        tide::FileSystem& fs = tide::Settings().fileSystem();
        const std::string path = DocumentPath(SaveKey());
        if (!fs.Exists(path)) return {};
        tide::FsResult<std::string> read = fs.ReadFile(path, 16 * 1024 * 1024);
        if (read.ok()) return read.value;
        if (!KeepFileAside(path, read.error)) fileSavingOff_ = true;
        return {};
    }
    // `usable`: the rest of the document was loaded, so the original is copied aside, not moved.
    void SetAside(const std::string& text, const std::string& why, bool usable) {
        if (saveLocation == SaveLocation::StoredSettings)
            KeepAside(SaveKey(), text, why, usable);
        else if (!(usable ? KeepFileCopy(DocumentPath(SaveKey()), text, why) : KeepFileAside(DocumentPath(SaveKey()), why)))
            fileSavingOff_ = true;
    }
    void Store(const std::string& text) {
        if (saveLocation == SaveLocation::StoredSettings) {
            tide::Settings().SetString(SaveKey(), text);
            return;
        }
        if (fileSavingOff_) return;  // the unreadable file could not be moved aside: keep it as it is
        if (!fileWriter_)
            fileWriter_ = std::make_unique<tide::SettingsWriter>(tide::Settings().fileSystem(), DocumentPath(SaveKey()));
        fileWriter_->Post(text, ++fileGeneration_);
    }
    void FinishFileWrites() {
        if (fileWriter_) fileWriter_->WaitUntilIdle();
    }

    static std::unique_ptr<T> FromJson(const std::string& text, std::string& error) {
        if (text.empty()) return nullptr;
        return T::FromJson(text, error);
    }
    static std::string ToJson(const T* document) { return document ? document->ToJson() : "{}"; }

    uint64_t saveGeneration_ = 0;
    std::unique_ptr<tide::SettingsWriter> fileWriter_;
    uint64_t fileGeneration_ = 0;
    bool fileSavingOff_ = false;
};

}  // namespace SaveManager
