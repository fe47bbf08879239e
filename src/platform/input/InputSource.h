#pragma once
// Where raw input comes from: a window (SDL), a script (ScriptedInput), a replay. A source only queues
// events; Input::BeginFrame turns what was queued since the last frame into that frame's state.

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace tide {

enum class InputEventType : std::uint8_t {
    PointerDown,  // the primary pointer (left mouse button, first finger) touches at `position`
    PointerMove,  // it moves to `position`, touching or not
    PointerUp,    // it lifts at `position`
    KeyDown,      // the key called `name` is pressed ("LeftShift", "Space", "A", ...); repeats are harmless
    KeyUp,
    ButtonDown,  // the named button ("Run", "Jump") is pressed directly, whatever keys are bound to it
    ButtonUp,
};

struct InputEvent {
    InputEventType type = InputEventType::PointerMove;
    glm::vec2 position{0.0f};  // screen pixels, origin at the top-left corner, y down
    std::string name;          // key or button events only
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends every event queued since the last call to `out`, oldest first, and forgets them.
    virtual void Drain(std::vector<InputEvent>& out) = 0;
};

}  // namespace tide
