#pragma once
// Haptics through SDL: the rumble of the first game controller that can rumble; not supported while
// none is attached. The player hands it SDL's controller events so it follows plugging and unplugging.

#include "platform/services/Haptics.h"

union SDL_Event;
struct _SDL_GameController;

namespace tide {

class SdlHaptics final : public Haptics {
public:
    SdlHaptics();
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    bool supported() const override { return controller_ != nullptr; }
    void Pulse(float strength, float seconds) override;
    void Emphasis(float amplitude, float frequency) override;
    void Handle(const SDL_Event& e);

private:
    void OpenFirst();

    _SDL_GameController* controller_ = nullptr;
    bool started_ = false;
};

}  // namespace tide
