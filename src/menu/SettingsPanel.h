#pragma once
// The settings panel behind the HUD's gear: sound, music, haptics and the analytics log, each on or
// off, kept in the stored settings ("settings.sound", "settings.music", "settings.haptics",
// "settings.analyticsLog"; 1 on, the default, 0 off) and applied the moment it changes. Sound and
// music are applied here, to the audio buses, at start and on each change; haptics and the analytics
// log read their keys where they act. Each toggle's label reads "ON" or "OFF", on a green or grey toggle
// (the Image on the label's parent); the toggle's child "Knob", if it has one, sits at its right end
// when on and its left when off, the label beside it.

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Label.h"

namespace raft {

class SettingsPanel : public tide::Behaviour {
public:
    // Early, so the player's choices hold before any sound of the scene starts.
    static constexpr int ExecutionOrder = -400;

    static constexpr const char* kSound = "settings.sound";
    static constexpr const char* kMusic = "settings.music";
    static constexpr const char* kHaptics = "settings.haptics";
    static constexpr const char* kAnalyticsLog = "settings.analyticsLog";

    tide::Ref<tide::SceneObject> panel;
    tide::Ref<tide::Label> soundLabel;
    tide::Ref<tide::Label> musicLabel;
    tide::Ref<tide::Label> hapticsLabel;
    tide::Ref<tide::Label> analyticsLogLabel;

    template <class B>
    static void Describe(B& b) {
        b.Field("panel", &SettingsPanel::panel).Required();
        b.Field("soundLabel", &SettingsPanel::soundLabel).Required();
        b.Field("musicLabel", &SettingsPanel::musicLabel).Required();
        b.Field("hapticsLabel", &SettingsPanel::hapticsLabel).Required();
        b.Field("analyticsLogLabel", &SettingsPanel::analyticsLogLabel).Required();
        b.Method("Open", &SettingsPanel::Open);
        b.Method("Close", &SettingsPanel::Close);
        b.Method("ToggleSound", &SettingsPanel::ToggleSound);
        b.Method("ToggleMusic", &SettingsPanel::ToggleMusic);
        b.Method("ToggleHaptics", &SettingsPanel::ToggleHaptics);
        b.Method("ToggleAnalyticsLog", &SettingsPanel::ToggleAnalyticsLog);
    }

    // A setting as stored: on unless set to 0.
    static bool IsOn(const char* key);

    void Open();
    void Close();
    void ToggleSound();
    void ToggleMusic();
    void ToggleHaptics();
    void ToggleAnalyticsLog();

    void Awake() override;

private:
    void Toggle(const char* key);
    void Show();
    static void SlideKnob(tide::Transform& toggle, tide::Label& label, bool on);
};

}  // namespace raft
