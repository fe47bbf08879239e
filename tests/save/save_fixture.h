#pragma once
// A small saved scene: a save manager and entities with listeners, on stored settings kept in a
// simulated disk that outlives each "run" of the game.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/SettingsSystem.h"
#include "platform/storage/SimFileSystem.h"
#include "platform/storage/StoredSettings.h"
#include "save/SaveImplementation.h"

namespace raft::test {

using SaveManager::SaveData;
using SaveManager::SavedEntityData;
using Framework = SaveManager::SaveManager<SaveData>;

// The smallest listener: one integer under its key.
class Keeper : public tide::Behaviour, public SaveManager::ISavedEntityListener {
public:
    int value = 0;
    std::string key = "value";
    void Awake() override { Framework::AddListener(this); }
    void Set(int v) {
        value = v;
        Framework::SetDirty(this, false);
    }
    void SaveState(SavedEntityData& d) override { d.SetValue(key, value); }
    void LoadSavedState(SavedEntityData& d) override { value = d.GetValue(key, 0); }
};

// One run of the game: an engine whose settings live on the shared disk.
struct GameRun {
    tide::SimFileSystem& disk;
    std::unique_ptr<tide::StoredSettings> settings = std::make_unique<tide::StoredSettings>("/data", disk);
    tide::Engine engine;
    tide::SettingsSystem system{engine, *settings};
    tide::HeadlessDriver driver{engine, 60};

    explicit GameRun(tide::SimFileSystem& d) : disk(d) {}

    // A save manager and `ids.size()` entities, each with a Keeper below it.
    std::vector<Keeper*> Build(const std::vector<std::string>& ids) {
        std::vector<Keeper*> keepers;
        tide::Scene& s = engine.scene();
        tide::Scene::Batch batch(s);
        s.CreateObject("Save").AddComponent<SaveManager::SaveImplementation>();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            auto& holder = s.CreateObject("Holder" + std::to_string(i));
            holder.AddComponent<SaveManager::SavedEntityImplementation>().id = ids[i];
            keepers.push_back(&s.CreateObject("Keeper", &holder).AddComponent<Keeper>());
        }
        return keepers;
    }
    // Runs frames until no save is in flight (or a generous cap).
    void SettleSaves(int frames = 130) {
        driver.RunFrames(frames);
        for (int i = 0; i < 500 && SaveManager::SaveImplementation::Instance &&
                        SaveManager::SaveImplementation::Instance->saving;
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            driver.RunFrames(1);
        }
    }
    std::string Stored() { return settings->GetString("save_data", ""); }
};

}  // namespace raft::test
