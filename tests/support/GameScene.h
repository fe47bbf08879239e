#pragma once
// The game's own scene on a headless engine at 60 frames per second, with its settings on a simulated
// disk: for fixtures that check what a player sees. Load() reads the scene file the build names.

#include "platform/reflect/SceneFile.h"
#include "platform/runtime/Engine.h"
#include "platform/storage/SettingsSystem.h"
#include "platform/storage/SimFileSystem.h"

namespace raft::test {

struct GameScene {
    tide::SceneLoadResult Load() { return tide::SceneFile::Load(RAFT_GAME_SCENE, engine.scene()); }

    tide::SimFileSystem disk;
    tide::StoredSettings settings{"/data", disk};
    tide::Engine engine;
    tide::SettingsSystem system{engine, settings};
    tide::HeadlessDriver driver{engine, 60};
};

}  // namespace raft::test
