/*
 * Flips stored on/off settings and redraws the panel from them. The toggle methods go through
 * Toggle, which writes the opposite value and calls Show. Show reads every key back through IsOn,
 * so labels, colours, knobs and audio buses follow the store and no copy is kept here.
 */
#include "menu/SettingsPanel.h"

#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/services/Audio.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/storage/SettingsSystem.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {
namespace {
const tide::Color kOnColor{0.18f, 0.75f, 0.44f, 1};
const tide::Color kOffColor{0.48f, 0.53f, 0.58f, 1};
}  // namespace

// Answers "on" when there is no settings store, so it can be asked before one exists.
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
        tide::Transform* toggle = l->transform().parent();
        if (!toggle) continue;
        if (auto* image = toggle->sceneObject().GetComponent<tide::Image>()) image->color = IsOn(key) ? kOnColor : kOffColor;
        SlideKnob(*toggle, *l, IsOn(key));
    }
}

// A switch reads at a glance: the knob at the right end when on, the left when off, the word beside it.
void SettingsPanel::SlideKnob(tide::Transform& toggle, tide::Label& label, bool on) {
    tide::Transform* knob = toggle.Find("Knob");
    auto* rt = knob ? knob->sceneObject().GetComponent<tide::RectTransform>() : nullptr;
    auto* word = label.sceneObject().GetComponent<tide::RectTransform>();
    if (!rt || !word) return;
    const float side = on ? 1.0f : 0.0f;
    // Anchors and pivot move together, so anchoredPosition.x measures from the toggle's edge to
    // the knob's edge on that side.
    rt->anchorMin.x = rt->anchorMax.x = rt->pivot.x = side;
    // Taking the absolute value first keeps the inset's size through repeated calls: an inset of 4
    // gives -4 at the right end and 4 at the left.
    rt->anchoredPosition.x = std::abs(rt->anchoredPosition.x) * (on ? -1.0f : 1.0f);
    // Half the knob's width plus half its inset, away from the knob: width 40 and inset 4 put the
    // word at -22 when on and 22 when off.
    word->anchoredPosition.x = (rt->sizeDelta.x * 0.5f + std::abs(rt->anchoredPosition.x) * 0.5f) * (on ? -1.0f : 1.0f);
}

TIDE_COMPONENT(SettingsPanel)

}  // namespace raft
