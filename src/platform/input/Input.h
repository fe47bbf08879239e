#pragma once
// This frame's input: the primary pointer, keys by name, and named buttons ("Run", "Jump").
//
// The frame loop calls BeginFrame() first thing each frame; it applies, in order, every event the source
// queued since the last frame. "Went down" and "went up" are true for the one frame in which the change
// happened, so a press and release inside one frame shows both, with held false afterwards.
//
// A button is held while any of its sources is: a key bound to it with BindButton, or a direct
// ButtonDown event. Names are case-sensitive.
//
// Game code reads the current frame through the static accessors (Input::GetPointerDown(), ...). They
// read Input::Current(): the engine owns one Input and makes it current with SetCurrent(&input) for as
// long as it runs; an Input that is destroyed while current stops being current. With none set, Current()
// is an idle Input where nothing is ever pressed, so components tested without an engine still run.
// Main thread only.

#include "platform/input/InputSource.h"

#include <glm/vec2.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace tide {

class Input {
public:
    Input() = default;
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Not owned; must outlive its use here. nullptr means no input at all.
    void SetSource(InputSource* source) { source_ = source; }
    InputSource* source() const { return source_; }

    // Pressing `key` also presses `button`. Bind before the key's events arrive; a key may drive
    // several buttons and a button may have several keys.
    void BindButton(std::string_view button, std::string_view key);

    void BeginFrame();

    // The primary pointer is a finger on a touch screen (else the mouse): what hints should speak of.
    bool touchScreen = false;

    bool KeyHeld(std::string_view key) const { return Find(keys_, key).held; }
    bool KeyWentDown(std::string_view key) const { return Find(keys_, key).wentDown; }
    bool KeyWentUp(std::string_view key) const { return Find(keys_, key).wentUp; }
    bool ButtonHeld(std::string_view button) const { return Find(buttons_, button).held; }
    bool ButtonWentDown(std::string_view button) const { return Find(buttons_, button).wentDown; }
    bool ButtonWentUp(std::string_view button) const { return Find(buttons_, button).wentUp; }
    bool PointerHeld() const { return pointer_.held; }
    bool PointerWentDown() const { return pointer_.wentDown; }
    bool PointerWentUp() const { return pointer_.wentUp; }
    // Screen pixels, origin top-left, y down. Where the pointer last was; it stays put after release.
    glm::vec2 position() const { return position_; }

    static Input& Current();
    static void SetCurrent(Input* input);

    static bool GetKey(std::string_view key) { return Current().KeyHeld(key); }
    static bool GetKeyDown(std::string_view key) { return Current().KeyWentDown(key); }
    static bool GetKeyUp(std::string_view key) { return Current().KeyWentUp(key); }
    static bool GetButton(std::string_view button) { return Current().ButtonHeld(button); }
    static bool GetButtonDown(std::string_view button) { return Current().ButtonWentDown(button); }
    static bool GetButtonUp(std::string_view button) { return Current().ButtonWentUp(button); }
    static bool GetPointer() { return Current().PointerHeld(); }
    static bool GetPointerDown() { return Current().PointerWentDown(); }
    static bool GetPointerUp() { return Current().PointerWentUp(); }
    static glm::vec2 pointerPosition() { return Current().position(); }

private:
    struct State {
        std::string name;
        bool held = false;
        bool wentDown = false;
        bool wentUp = false;
        int sources = 0;  // buttons: bound keys held plus a direct press
        bool direct = false;
    };
    struct Binding {
        std::string button;
        std::string key;
    };

    static const State& Find(const std::vector<State>& states, std::string_view name);
    static State& FindOrAdd(std::vector<State>& states, std::string_view name);
    static void Press(State& s);
    static void Release(State& s);
    void AddSource(std::string_view button);
    void RemoveSource(std::string_view button);
    void Apply(const InputEvent& e);

    InputSource* source_ = nullptr;
    std::vector<InputEvent> events_;  // reused each frame
    std::vector<State> keys_;
    std::vector<State> buttons_;
    std::vector<Binding> bindings_;
    State pointer_;
    glm::vec2 position_{0.0f};
};

}  // namespace tide
