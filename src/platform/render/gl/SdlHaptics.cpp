/*
 * Holds at most one rumble-capable SDL controller open and turns haptic calls into motor levels on
 * it. The constructor, a plug-in event and the loss of the held controller all lead to OpenFirst,
 * which fills controller_. Pulse and Emphasis do nothing while that pointer is null.
 */
#include "platform/render/gl/SdlHaptics.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace tide {

SdlHaptics::SdlHaptics() {
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started_) {
        Log::Warning("haptics: no game controller support ({}); pulses are not supported", SDL_GetError());
        return;
    }
    OpenFirst();
}

SdlHaptics::~SdlHaptics() {
    if (controller_) SDL_GameControllerClose(controller_);
    // SDL counts subsystem starts, so this quit is paired only with a start that succeeded.
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlHaptics::OpenFirst() {
    // The loop ends once controller_ is set, so a controller already held is kept.
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (c && SDL_GameControllerHasRumble(c)) {
            controller_ = c;
            Log::Info("haptics: rumble on {}", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "a controller");
        } else if (c) {
            SDL_GameControllerClose(c);
        }
    }
}

void SdlHaptics::Handle(const SDL_Event& e) {
    if (!started_) return;
    if (e.type == SDL_CONTROLLERDEVICEADDED && !controller_) OpenFirst();
    // A removal event carries an instance id, not the device index OpenFirst counts through, so it
    // is compared with the held controller's own id.
    if (e.type == SDL_CONTROLLERDEVICEREMOVED && controller_ &&
        e.cdevice.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_))) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        OpenFirst();
    }
}

void SdlHaptics::Pulse(float strength, float seconds) {
    Clamp(strength, seconds);
    if (!controller_ || strength <= 0 || seconds <= 0) return;
    // A strength of 0.5 gives 32767 on both motors; above 1 the level would not fit in Uint16.
    const auto level = static_cast<Uint16>(strength * 0xffff);
    SDL_GameControllerRumble(controller_, level, level, static_cast<Uint32>(seconds * 1000));
}

// The heavy motor carries the dull part of the knock, the light one the sharp part.
void SdlHaptics::Emphasis(float amplitude, float frequency) {
    float seconds = kEmphasisSeconds;
    Clamp(amplitude, seconds);
    if (!controller_ || amplitude <= 0) return;
    // A NaN or infinite frequency becomes 0, which puts the whole knock on the heavy motor.
    frequency = std::isfinite(frequency) ? std::clamp(frequency, 0.0f, 1.0f) : 0.0f;
    // Amplitude 1 at frequency 0.25 gives 49151 low and 16383 high.
    const auto low = static_cast<Uint16>(amplitude * (1 - frequency) * 0xffff);
    const auto high = static_cast<Uint16>(amplitude * frequency * 0xffff);
    SDL_GameControllerRumble(controller_, low, high, static_cast<Uint32>(seconds * 1000));
}

}  // namespace tide
