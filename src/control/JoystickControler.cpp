#include "control/JoystickControler.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"

namespace raft {

void JoystickControler::Awake() {
    // Hiding the ring deactivates its object: with the joystick on it or below it, the joystick would
    // switch itself off at the first release and never come back.
    if (joystickBAckground) {
        const tide::Transform& ring = joystickBAckground->transform();
        if (transform().IsChildOf(ring))
            tide::Log::Error(
                "{}: the ring (joystickBAckground) is this object or one of its parents; hiding it would "
                "stop the joystick. Put the joystick on a parent of the ring.",
                DebugName());
    }
    RadiusUsable();
}

void JoystickControler::OnEnable() { live_.push_back(this); }

void JoystickControler::OnDisable() {
    std::erase(live_, this);
    sequences_ = 0;
    pressJudged_ = false;
}

void JoystickControler::Start() { direction = {0.0f, 0.0f}; }

void JoystickControler::WaitForNewTouch() {
    for (JoystickControler* j : live_) j->CutOff();
}

void JoystickControler::SequenceStarted() {
    for (JoystickControler* j : live_) {
        ++j->sequences_;
        j->CutOff();
    }
}

void JoystickControler::SequenceEnded() {
    for (JoystickControler* j : live_) {
        if (j->sequences_ > 0) --j->sequences_;
        j->CutOff();
    }
}

void JoystickControler::CutOff() {
    if (drag) Release();
    waitingForLift_ = true;
}

tide::RectTransform& JoystickControler::Rect(const tide::Ref<tide::Image>& image, const char* field) const {
    tide::RectTransform* rt = image->GetComponent<tide::RectTransform>();
    if (!rt)
        throw tide::ContentError(
            fmt::format("{}: {} ({}) has no RectTransform; give it one", DebugName(), field, image->DebugName()));
    return *rt;
}

bool JoystickControler::RadiusUsable() {
    if (radius > 0 && std::isfinite(radius)) return true;
    if (!radiusReported_) {
        radiusReported_ = true;
        tide::Log::Error("{}: radius must be a number above 0 (it is {}); the knob stays where it is", DebugName(),
                         radius);
    }
    return false;
}

void JoystickControler::Announce(bool firstTouch) {
    if (!GetJoystick.Empty()) GetJoystick(normalizedDirection, firstTouch);
}

void JoystickControler::Follow(glm::vec2 screenPoint, bool announce, bool firstTouch) {
    if (!RadiusUsable()) return;
    const glm::vec2 p = Rect(joystickBAckground, "joystickBAckground").ScreenPointToLocal(screenPoint);
    tide::RectTransform& knob = Rect(joystick, "joystick");
    const glm::vec2 k = knob.anchoredPosition;
    glm::vec2 d = k + (p - k) * 0.5f;
    const float length = glm::length(d);
    if (length > radius) d *= radius / length;
    direction = d;
    knob.anchoredPosition = d;
    normalizedDirection = d / radius;
    if (announce) Announce(firstTouch);
}

void JoystickControler::ResetJoystick() {
    started = false;
    direction = {0.0f, 0.0f};
    normalizedDirection = {0.0f, 0.0f};
    Rect(joystick, "joystick").anchoredPosition = {0.0f, 0.0f};
    Rect(joystickBAckground, "joystickBAckground").anchoredPosition = {0.0f, 0.0f};
    joystickBAckground->sceneObject().SetActive(false);
    drag = false;
    ringShift_ = {0.0f, 0.0f};
}

void JoystickControler::Update() {
    if (!isEnabled) {
        pressJudged_ = false;
        return;
    }
    const glm::vec2 pointer = tide::Input::pointerPosition();
    const bool down = tide::Input::GetPointerDown();
    const bool up = tide::Input::GetPointerUp();
    const bool held = tide::Input::GetPointer();
    // A tap inside one frame (down and up, not held) is released after its press: handled release
    // first, its press would be the last word and the character would walk on with nobody touching.
    const bool tap = down && up && !held;
    if (waitingForLift_ || sequences_ > 0) {
        // Cut off by a moment of the game: nothing until the finger is up and no sequence plays.
        if (drag) Release();
        if (sequences_ == 0 && (!held || up)) waitingForLift_ = false;
        if (waitingForLift_ || !down) return;
    }
    // Whose a press is, is judged where it began, at the first frame the joystick sees it: its down,
    // or for a press held since the joystick was off (a button pressed while the upgrade panel's
    // controls were still locked) the frame it comes on.
    if (down || (held && !pressJudged_)) ignoringPress_ = PressTakenByOtherUi();
    pressJudged_ = held;
    if (ignoringPress_) {
        if (up) ignoringPress_ = false;
        return;
    }
    if (up && !tap) Release();
    // Measured from where the ring rests: it has not moved to the finger yet.
    if (down) Follow(pointer, true, true);
    if (held) {
        if (!drag) {
            tide::RectTransform& ring = Rect(joystickBAckground, "joystickBAckground");
            const glm::vec2 placed = PlaceRing(ring, pointer);
            ringShift_ = placed - pointer;
            parentPosition = ring.ScreenPointToLocal(placed);
            ring.anchoredPosition = parentPosition;
            joystickBAckground->sceneObject().SetActive(true);
            drag = true;
        }
        Follow(pointer + ringShift_, true, false);
    } else if (drag) {
        Follow(pointer + ringShift_, true, false);
    }
    if (tap) Release();
}

glm::vec2 JoystickControler::PlaceRing(const tide::RectTransform& ring, glm::vec2 pointer) const {
    const bool zoned = thumbZone > 0 && thumbZone < 1;
    if (!keepOnScreen && !zoned) return pointer;
    const tide::Transform* parent = ring.transform().parent();
    const auto* area = parent ? parent->sceneObject().GetComponent<tide::RectTransform>() : nullptr;
    if (!area) return pointer;
    const tide::UiRect bounds = area->ScreenRect(), own = ring.ScreenRect();
    const glm::vec2 half = (own.max - own.min) * 0.5f;
    // Screen y runs down: the zone is the lower part of the area, its top this far down.
    if (zoned) pointer.y = std::max(pointer.y, bounds.max.y - (bounds.max.y - bounds.min.y) * thumbZone + half.y);
    if (keepOnScreen)
        for (int axis = 0; axis < 2; ++axis) {
            const float lo = bounds.min[axis] + half[axis], hi = bounds.max[axis] - half[axis];
            if (lo <= hi) pointer[axis] = std::clamp(pointer[axis], lo, hi);
        }
    return pointer;
}

bool JoystickControler::PressTakenByOtherUi() const {
    const tide::SceneObject* pressed = scene().engine().System<tide::UiEventSystem>().pressHit();
    return pressed && !pressed->transform.IsChildOf(transform());
}

void JoystickControler::Release() {
    ResetJoystick();
    Announce(false);  // the zero direction
}

void JoystickControler::OnDrag(const tide::PointerEvent& e) { Follow(e.position + ringShift_, false, false); }

void JoystickControler::OnPointerUp(const tide::PointerEvent&) { ResetJoystick(); }

TIDE_COMPONENT(JoystickControler)

}  // namespace raft
