/*
 * Folds queued events into held flags and one-frame edge flags, with one State for the pointer and
 * one per key or button name. BeginFrame clears the edges, then hands each drained event to Apply,
 * which updates the State and, for a key, walks the bindings to change a source count on each
 * bound button. Press and Release set the edges and ignore a call that changes nothing. Reading an
 * unknown name yields a shared blank State, while an event for one adds an entry that is kept.
 */
#include "platform/input/Input.h"

#include "platform/log/Log.h"

#include <cmath>

namespace tide {
namespace {

Input* current = nullptr;

const char* EventName(InputEventType type) {
    switch (type) {
        case InputEventType::PointerDown: return "pointer down";
        case InputEventType::PointerMove: return "pointer move";
        case InputEventType::PointerUp: return "pointer up";
        case InputEventType::KeyDown: return "key down";
        case InputEventType::KeyUp: return "key up";
        case InputEventType::ButtonDown: return "button down";
        case InputEventType::ButtonUp: return "button up";
    }
    return "unknown event";
}

}  // namespace

Input::~Input() {
    if (current == this) current = nullptr;
}

Input& Input::Current() {
    if (current != nullptr) return *current;
    static Input idle;
    return idle;
}

void Input::SetCurrent(Input* input) { current = input; }

void Input::BindButton(std::string_view button, std::string_view key) {
    if (button.empty() || key.empty()) {
        Log::Error("Input::BindButton(\"{}\", \"{}\"): button and key names must not be empty; nothing bound", button,
                   key);
        return;
    }
    // Without this check a repeated pair would make one held key count as two sources of the
    // button.
    for (const Binding& b : bindings_) {
        if (b.button == button && b.key == key) return;
    }
    bindings_.push_back({std::string(button), std::string(key)});
}

const Input::State& Input::Find(const std::vector<State>& states, std::string_view name) {
    for (const State& s : states) {
        if (s.name == name) return s;
    }
    // Static because a reference to it is returned; a lookup of an unknown name leaves `states`
    // unchanged.
    static const State never;
    return never;
}

// The reference holds only until another name is added to the same vector. Apply can keep a key's
// State while AddSource grows the button list, because the two lists are separate.
Input::State& Input::FindOrAdd(std::vector<State>& states, std::string_view name) {
    for (State& s : states) {
        if (s.name == name) return s;
    }
    states.push_back(State{std::string(name)});
    return states.back();
}

void Input::Press(State& s) {
    if (s.held) return;
    s.held = true;
    s.wentDown = true;
}

void Input::Release(State& s) {
    if (!s.held) return;
    s.held = false;
    s.wentUp = true;
}

void Input::AddSource(std::string_view button) {
    State& b = FindOrAdd(buttons_, button);
    // Only the step from 0 to 1 presses. With two keys bound to one button, the second makes the
    // count 2 without a new edge, and lifting either leaves 1, so the button stays held.
    if (++b.sources == 1) Press(b);
}

void Input::RemoveSource(std::string_view button) {
    State& b = FindOrAdd(buttons_, button);
    if (b.sources == 0) return;  // bound after its key went down
    if (--b.sources == 0) Release(b);
}

void Input::BeginFrame() {
    // Cleared before the source check, so edges still last one frame once the source is removed;
    // held flags stay as they were.
    pointer_.wentDown = pointer_.wentUp = false;
    for (State& s : keys_) s.wentDown = s.wentUp = false;
    for (State& s : buttons_) s.wentDown = s.wentUp = false;
    if (source_ == nullptr) return;
    // Drain appends, so without this the previous frame's events would be applied again.
    events_.clear();
    source_->Drain(events_);
    for (const InputEvent& e : events_) Apply(e);
}

void Input::Apply(const InputEvent& e) {
    switch (e.type) {
        case InputEventType::PointerDown:
        case InputEventType::PointerMove:
        case InputEventType::PointerUp:
            // Keep the event (a lost release would leave the pointer held forever), not the position.
            if (std::isfinite(e.position.x) && std::isfinite(e.position.y)) {
                position_ = e.position;
            } else {
                Log::Error("input: {} at ({}, {}) is not a screen position; kept the pointer at ({}, {})",
                           EventName(e.type), e.position.x, e.position.y, position_.x, position_.y);
            }
            if (e.type == InputEventType::PointerDown) Press(pointer_);
            if (e.type == InputEventType::PointerUp) Release(pointer_);
            return;
        case InputEventType::KeyDown:
        case InputEventType::KeyUp:
        case InputEventType::ButtonDown:
        case InputEventType::ButtonUp: break;
    }
    if (e.name.empty()) {
        Log::Error("input: {} without a name; ignored", EventName(e.type));
        return;
    }
    switch (e.type) {
        case InputEventType::KeyDown: {
            State& k = FindOrAdd(keys_, e.name);
            // A repeat that got past this would add a source again, and the single KeyUp would
            // then leave the button held.
            if (k.held) return;  // auto-repeat
            Press(k);
            for (const Binding& b : bindings_) {
                if (b.key == e.name) AddSource(b.button);
            }
            return;
        }
        case InputEventType::KeyUp: {
            State& k = FindOrAdd(keys_, e.name);
            if (!k.held) return;
            Release(k);
            for (const Binding& b : bindings_) {
                if (b.key == e.name) RemoveSource(b.button);
            }
            return;
        }
        case InputEventType::ButtonDown: {
            State& b = FindOrAdd(buttons_, e.name);
            // However often it repeats, a direct press counts as one source. With a bound key also
            // down the count is 2, so ButtonUp leaves the button held until the key lifts.
            if (b.direct) return;
            b.direct = true;
            AddSource(e.name);
            return;
        }
        case InputEventType::ButtonUp: {
            State& b = FindOrAdd(buttons_, e.name);
            if (!b.direct) return;
            b.direct = false;
            RemoveSource(e.name);
            return;
        }
        default: return;
    }
}

}  // namespace tide
