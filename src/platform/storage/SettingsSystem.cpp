/*
 * Ties one StoredSettings to the engine's frame loop and publishes it through a file-wide pointer
 * that Settings() reads. Instances nest: each remembers the one it displaced and puts it back when
 * destroyed, so they must be destroyed in reverse order of construction.
 */
#include "platform/storage/SettingsSystem.h"

namespace tide {
namespace {
SettingsSystem* g_current = nullptr;
StoredSettings* g_settings = nullptr;
}  // namespace

SettingsSystem::SettingsSystem(Engine& engine, StoredSettings& settings)
    : EngineSystem(SystemPlace::Settings), engine_(engine), settings_(settings), previous_(g_current) {
    engine_.AddSystem(*this);
    g_current = this;
    g_settings = &settings_;
}

SettingsSystem::~SettingsSystem() {
    engine_.RemoveSystem(*this);
    // Written out while Settings() still leads to this object's settings; the pointers move back
    // only afterwards.
    settings_.Flush();
    g_current = previous_;
    g_settings = previous_ ? &previous_->settings_ : nullptr;
}

void SettingsSystem::EndFrame() { settings_.Update(engine_.time().unscaledDeltaTime); }
void SettingsSystem::ApplicationQuit() { settings_.Flush(); }
void SettingsSystem::ApplicationPause(bool paused) {
    if (paused) settings_.Flush();
}

StoredSettings& Settings() {
    if (!g_settings) throw ContentError("stored settings were used before the game set them up");
    return *g_settings;
}

bool HasSettings() { return g_settings != nullptr; }

}  // namespace tide
