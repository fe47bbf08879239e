#include "menu/SettingsPanel.h"

#include "platform/scene/SceneObject.h"
#include "platform/services/Audio.h"
#include "platform/ui/Image.h"
#include "platform/storage/SettingsSystem.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {
namespace {
const tide::Color kOnColor{0.18f, 0.75f, 0.44f, 1};
const tide::Color kOffColor{0.48f, 0.53f, 0.58f, 1};
}  // namespace

bool SettingsPanel::IsOn(const char* key) { return !tide::HasSettings() || tide::Settings().GetInt(key, 1) != 0; }

void SettingsPanel::Awake() { Show(); }

void SettingsPanel::Open() {
    Show();
    panel->SetActive(true);
}

void SettingsPanel::Close() {
    panel->SetActive(false);
}

void SettingsPanel::ToggleSound() { Toggle(kSound); }
void SettingsPanel::ToggleMusic() { Toggle(kMusic); }
void SettingsPanel::ToggleHaptics() { Toggle(kHaptics); }
void SettingsPanel::ToggleAnalyticsLog() { Toggle(kAnalyticsLog); }

void SettingsPanel::Toggle(const char* key) {
    tide::Settings().SetInt(key, IsOn(key) ? 0 : 1);
    Show();
}

// The labels and the audio buses from what is stored.
void SettingsPanel::Show() {
    tide::Audio::Current().SetBusOn(tide::AudioBus::Effects, IsOn(kSound));
    tide::Audio::Current().SetBusOn(tide::AudioBus::Music, IsOn(kMusic));
    const std::pair<tide::Ref<tide::Label>*, const char*> rows[] = {
        {&soundLabel, kSound}, {&musicLabel, kMusic}, {&hapticsLabel, kHaptics}, {&analyticsLogLabel, kAnalyticsLog}};
    for (auto [label, key] : rows) {
        tide::Label* l = label->get();
        if (!l) continue;
        l->text = IsOn(key) ? "ON" : "OFF";
        // The toggle under the label: green when on, grey when off.
        if (tide::Transform* toggle = l->transform().parent())
            if (auto* image = toggle->sceneObject().GetComponent<tide::Image>()) image->color = IsOn(key) ? kOnColor : kOffColor;
    }
}

TIDE_COMPONENT(SettingsPanel)

}  // namespace raft
