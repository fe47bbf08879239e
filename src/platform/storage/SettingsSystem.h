#pragma once
// Hooks the stored settings into the frame loop: debounced writes after each frame, a synchronous
// write when the application quits or pauses (the window lost focus). While it lives, game code reaches the
// settings through Settings().

#include "platform/runtime/Engine.h"
#include "platform/runtime/EngineSystem.h"
#include "platform/storage/StoredSettings.h"

namespace tide {

class SettingsSystem : public EngineSystem {
public:
    SettingsSystem(Engine& engine, StoredSettings& settings);
    ~SettingsSystem() override;
    SettingsSystem(const SettingsSystem&) = delete;
    SettingsSystem& operator=(const SettingsSystem&) = delete;

    void EndFrame() override;
    void ApplicationPause(bool paused) override;
    void ApplicationQuit() override;

private:
    Engine& engine_;
    StoredSettings& settings_;
    SettingsSystem* previous_;
};

// The settings of the running game. Throws ContentError (logged by the engine) when none are set up.
StoredSettings& Settings();
bool HasSettings();

}  // namespace tide
