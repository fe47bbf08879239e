/*
 * Maps the chosen strength to an amplitude and sends a pulse if the device and the player's
 * setting allow it.
 */
#include "fx/HapticsController.h"

#include "platform/scene/TypeBuilder.h"
#include "platform/services/Haptics.h"
#include "platform/storage/SettingsSystem.h"

namespace raft {

void HapticsController::Start() { hapticsSupported = tide::Haptics::Current().supported(); }

void HapticsController::Vibrate() {
    float amplitude = 1;
    switch (feedback) {
        case Feedbacks::minimal: amplitude = minFeedback; break;
        case Feedbacks::medium: amplitude = middleFeedback; break;
        case Feedbacks::maximal: amplitude = maxFeedback; break;
    }
    if (!hapticsSupported) return;
    // The setting is read on every pulse, so a change applies from the next one. With no settings
    // store, pulses are allowed.
    if (tide::HasSettings() && tide::Settings().GetInt(kSettingKey, 1) == 0) return;
    tide::Haptics::Current().Emphasis(amplitude, frequency);
}

TIDE_COMPONENT(HapticsController)

}  // namespace raft
