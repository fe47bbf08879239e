/*
 * Keeps the current haptics back end, with a silent one to fall back on, and supplies the shared
 * clamping. The recorder clamps each request, stores and logs it, then forwards the clamped values
 * to the back end it wraps.
 */
#include "platform/services/Haptics.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace tide {
namespace {
NoHaptics silent;
Haptics* current = nullptr;
}  // namespace

Haptics::~Haptics() {
    if (current == this) current = nullptr;
}

Haptics& Haptics::Current() { return current ? *current : silent; }

void Haptics::SetCurrent(Haptics* haptics) { current = haptics; }

void Haptics::Clamp(float& strength, float& seconds) {
    // Too large and infinite differ: a strength of 1.7 becomes 1, but infinity or NaN becomes 0.
    strength = std::isfinite(strength) ? std::clamp(strength, 0.0f, 1.0f) : 0.0f;
    seconds = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, 2.0f) : 0.0f;
}

// The frequency is dropped here. Pulse is virtual, so the back end's own version plays it.
void Haptics::Emphasis(float amplitude, float) { Pulse(amplitude, kEmphasisSeconds); }

void HapticsLog::Emphasis(float amplitude, float frequency) {
    // A local copy is needed because Clamp changes its arguments by reference.
    float seconds = kEmphasisSeconds;
    Clamp(amplitude, seconds);
    frequency = std::isfinite(frequency) ? std::clamp(frequency, 0.0f, 1.0f) : 0.0f;
    pulses_.push_back({amplitude, seconds, frequency});
    Log::Info("haptics: emphasis {:.2f} at frequency {:.2f} ({})", amplitude, frequency,
              supported() ? "felt" : "not supported here");
    // Forwarded as an emphasis, not a pulse, so the inner back end still gets the frequency.
    if (inner_) inner_->Emphasis(amplitude, frequency);
}

void HapticsLog::Pulse(float strength, float seconds) {
    Clamp(strength, seconds);
    pulses_.push_back({strength, seconds});
    Log::Info("haptics: pulse {:.2f} for {:.3f} s ({})", strength, seconds,
              supported() ? "felt" : "not supported here");
    if (inner_) inner_->Pulse(strength, seconds);
}

}  // namespace tide
