#pragma once
// The game's own scene in a headless engine with its stored settings in memory, as the benchmarks
// that play it need it. Construct, set up what must come before the scene (a renderer), then Load.

#include <string>

#include "platform/reflect/SceneFile.h"
#include "platform/runtime/Engine.h"
#include "platform/storage/SettingsSystem.h"
#include "platform/storage/SimFileSystem.h"

namespace bench {

struct GameScene {
    tide::SimFileSystem disk;
    tide::StoredSettings settings{"/data", disk};
    tide::Engine engine;
    tide::SettingsSystem system{engine, settings};
    tide::HeadlessDriver driver{engine, 60};

    // Loads scenes/game.json; empty when it loaded, else the loader's report.
    std::string Load() {
        const tide::SceneLoadResult loaded = tide::SceneFile::Load(RAFT_GAME_SCENE, engine.scene());
        return loaded.ok() ? std::string() : loaded.Report();
    }
};

}  // namespace bench
