/*
 * Polls the keyboard each frame and hands the motor one movement vector, built by Axis, then
 * handles the Tab switch. A motor assigned beforehand wins; Start looks on this object only when
 * none is set.
 */
#include "control/KeyboardMoveInput.h"

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {
namespace {

// Opposite keys cancel out, while two keys for one direction count once: D, Right and A held
// together give 1 - 1 = 0.
float Axis(const char* minusA, const char* minusB, const char* plusA, const char* plusB) {
    using tide::Input;
    return (Input::GetKey(plusA) || Input::GetKey(plusB) ? 1.0f : 0.0f) -
           (Input::GetKey(minusA) || Input::GetKey(minusB) ? 1.0f : 0.0f);
}

}  // namespace

void KeyboardMoveInput::Start() {
    if (!motor)
        if (CharacterMovement* own = GetComponent<CharacterMovement>()) motor = tide::Ref(*own);
}

void KeyboardMoveInput::Update() {
    motor->SetInput({Axis("A", "Left", "D", "Right"), Axis("S", "Down", "W", "Up")});
    if (tide::Input::GetKeyDown("Tab")) {
        motor->m_ToggleRun = !motor->m_ToggleRun;
        tide::Log::Info(motor->m_ToggleRun ? "run: R switches between walking and running"
                                           : "run: hold left shift");
    }
}

TIDE_COMPONENT(KeyboardMoveInput)

}  // namespace raft
