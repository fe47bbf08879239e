#pragma once
// An input source fed by code: the headless runner and tests push events, the next frame sees them.

#include "platform/input/InputSource.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace tide {

class ScriptedInput final : public InputSource {
public:
    void Push(InputEvent event) { queue_.push_back(std::move(event)); }

    void PointerDown(glm::vec2 position) { Push({InputEventType::PointerDown, position, {}}); }
    void PointerMove(glm::vec2 position) { Push({InputEventType::PointerMove, position, {}}); }
    void PointerUp(glm::vec2 position) { Push({InputEventType::PointerUp, position, {}}); }
    // Down and up inside one frame.
    void Tap(glm::vec2 position) {
        PointerDown(position);
        PointerUp(position);
    }
    void KeyDown(std::string_view key) { Push({InputEventType::KeyDown, {}, std::string(key)}); }
    void KeyUp(std::string_view key) { Push({InputEventType::KeyUp, {}, std::string(key)}); }
    void ButtonDown(std::string_view button) { Push({InputEventType::ButtonDown, {}, std::string(button)}); }
    void ButtonUp(std::string_view button) { Push({InputEventType::ButtonUp, {}, std::string(button)}); }

    std::size_t Pending() const { return queue_.size(); }

    void Drain(std::vector<InputEvent>& out) override {
        for (InputEvent& e : queue_) out.push_back(std::move(e));
        queue_.clear();
    }

private:
    std::vector<InputEvent> queue_;
};

}  // namespace tide
