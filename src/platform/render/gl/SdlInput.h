#pragma once
// Input from SDL events: the left mouse button or the first finger is the primary pointer, keys go by
// SDL's key names without spaces ("Space", "LeftShift", "R", "Escape").

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "platform/input/InputSource.h"

union SDL_Event;

namespace tide {

class Input;

class SdlInput final : public InputSource {
public:
    // The key name for an SDL key code.
    static std::string KeyName(int keycode);

    // Queues what the event means for input. `pixelsPerPoint` turns mouse positions into drawable
    // pixels; `drawable` is the drawable size, for touches (which SDL gives as fractions).
    void Handle(const SDL_Event& e, glm::vec2 pixelsPerPoint, glm::vec2 drawable);

    void Drain(std::vector<InputEvent>& out) override;

private:
    std::vector<InputEvent> queue_;
    glm::vec2 last_{0.0f};
    long long finger_ = -1;  // the finger that is the pointer, or -1
    bool mouseDown_ = false;
};

}  // namespace tide
