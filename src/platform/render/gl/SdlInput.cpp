/*
 * Translates SDL events into queued pointer and key events, with positions in drawable pixels.
 * Mouse and touch share one pointer: mouseDown_ and finger_ record who holds it, and a press from
 * the other is ignored until it is released. Handle fills the queue; Drain hands it over and notes
 * the last pointer position, which Handle uses when losing focus forces a release.
 */
#include "platform/render/gl/SdlInput.h"

#include <SDL2/SDL.h>

#include "platform/input/Input.h"

namespace tide {

std::string SdlInput::KeyName(int keycode) {
    // SDL may reuse the returned buffer on a later call, so the name is copied at once. A key
    // without a name gives an empty string.
    std::string name = SDL_GetKeyName(static_cast<SDL_Keycode>(keycode));
    std::erase(name, ' ');
    return name;
}

void SdlInput::Handle(const SDL_Event& e, glm::vec2 scale, glm::vec2 drawable) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches come as finger events; SDL's mouse copies of them would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            const glm::vec2 p{static_cast<float>(e.button.x) * scale.x, static_cast<float>(e.button.y) * scale.y};
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Drops a button event that changes nothing, such as the real release arriving after a
            // focus loss has already ended the press.
            if (down == mouseDown_ || finger_ >= 0) break;
            mouseDown_ = down;
            queue_.push_back({down ? InputEventType::PointerDown : InputEventType::PointerUp, p, {}});
            break;
        }
        case SDL_MOUSEMOTION:
            // Moves are queued with no button held too, so hovering is reported.
            if (e.motion.which == SDL_TOUCH_MOUSEID || finger_ >= 0) break;
            queue_.push_back({InputEventType::PointerMove,
                              {static_cast<float>(e.motion.x) * scale.x, static_cast<float>(e.motion.y) * scale.y},
                              {}});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touch positions are fractions of the window: x 0.5 on a drawable 1080 wide gives
            // 540.
            const glm::vec2 p{e.tfinger.x * drawable.x, e.tfinger.y * drawable.y};
            const auto id = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                // A second finger is not adopted, so its later moves and lift fail the id check
                // below and are ignored too.
                if (finger_ >= 0 || mouseDown_) break;
                finger_ = id;
                queue_.push_back({InputEventType::PointerDown, p, {}});
            } else if (id == finger_) {
                const bool up = e.type == SDL_FINGERUP;
                queue_.push_back({up ? InputEventType::PointerUp : InputEventType::PointerMove, p, {}});
                if (up) finger_ = -1;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held key makes SDL repeat its key-down; only the first is queued.
            if (e.key.repeat) break;
            queue_.push_back({e.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp,
                              {},
                              KeyName(e.key.keysym.sym)});
            break;
        case SDL_WINDOWEVENT:
            // A press held while the window loses focus would stay down for ever.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && (mouseDown_ || finger_ >= 0)) {
                mouseDown_ = false;
                finger_ = -1;
                queue_.push_back({InputEventType::PointerUp, last_, {}});
            }
            break;
        default:
            break;
    }
}

void SdlInput::Drain(std::vector<InputEvent>& out) {
    // Key events carry no pointer position, so they must not overwrite last_.
    for (const InputEvent& e : queue_)
        if (e.type == InputEventType::PointerDown || e.type == InputEventType::PointerMove ||
            e.type == InputEventType::PointerUp)
            last_ = e.position;
    // Appends, leaving whatever the caller already has in out.
    for (InputEvent& e : queue_) out.push_back(std::move(e));
    queue_.clear();
}

}  // namespace tide
