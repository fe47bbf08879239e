#pragma once
// The one on-screen joystick. Hidden until a finger touches the screen anywhere; the ring then shows
// under the finger and the knob closes half of its distance to the finger every frame, never further
// than `radius` from the ring's centre. While a touch is held it announces the knob's offset divided by
// `radius` (x right, y up, length at most 1) every frame through GetJoystick, and one zero direction
// when the finger lifts.
//
// In the frame a touch begins listeners hear twice: first with firstTouch true, measured from where the
// ring rests, then with firstTouch false, measured from the ring just placed under the finger. A tap
// that goes down and up inside one frame is heard as its press and then the zero.
//
// A press that begins on another UI element in front of it (a HUD button, a panel) is that element's:
// the joystick stays hidden and silent until the finger lifts, even when it was switched off at the
// press and comes on while the finger is still down.
//
// The game's moments (the return to the raft, the entry into the submarine, a camera sequence) cut a
// held finger off: WaitForNewTouch() ends the touch being followed (one zero direction, as at a
// release) and the joystick stays silent until that finger lifts and a new press begins; between
// SequenceStarted() and SequenceEnded() no press drives anything at all.
//
// With keepOnScreen set, a press near an edge puts the ring as far under the finger as it fits inside
// the screen (the touch area), rather than half off it. With a thumbZone (the share of the touch area's
// height, from its bottom, where the ring may show; 0: anywhere), a press above the zone puts the ring
// at the zone's top, straight below the finger. Wherever the ring goes, the knob steers by the finger's
// way from where it pressed: a press that does not move walks nowhere, a drag walks the drag's way.
//
// Drags and the release of a press that began on the joystick's own UI object also move the knob and
// reset it, silently and whether or not `isEnabled` is set. The component must not sit on the ring or
// below it: the ring is hidden by deactivating its object.

#include <glm/vec2.hpp>
#include <vector>

#include "platform/runtime/Signal.h"
#include "platform/scene/Component.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvent.h"

namespace tide {
class RectTransform;
}

namespace raft {

class JoystickControler : public tide::Behaviour, public tide::IDragHandler, public tide::IPointerUpHandler {
public:
    static inline tide::Signal<glm::vec2, bool> GetJoystick;

    tide::Ref<tide::Canvas> canvas;
    tide::Ref<tide::Image> joystickBAckground;  // the ring
    tide::Ref<tide::Image> joystick;            // the knob, in the ring's local space
    glm::vec2 direction{0.0f};
    glm::vec2 normalizedDirection{0.0f};
    float radius = 300;
    glm::vec2 parentPosition{0.0f};
    bool started = false;
    bool drag = false;
    bool isEnabled = false;
    bool keepOnScreen = false;
    float thumbZone = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDrag(const tide::PointerEvent& e) override;
    void OnPointerUp(const tide::PointerEvent& e) override;

    // Back to rest without announcing: knob and ring at zero, ring hidden.
    void ResetJoystick();

    // For every live joystick: a held finger moves nothing until it is lifted and pressed again.
    static void WaitForNewTouch();
    // For every live joystick: silent from the start of a camera sequence to its end, and then until
    // the finger is lifted. Sequences may overlap; the joystick waits for the last one.
    static void SequenceStarted();
    static void SequenceEnded();

    template <class B>
    static void Describe(B& b) {
        b.Field("canvas", &JoystickControler::canvas);
        b.Field("joystickBAckground", &JoystickControler::joystickBAckground).Required();
        b.Field("joystick", &JoystickControler::joystick).Required();
        b.Field("direction", &JoystickControler::direction);
        b.Field("normalizedDirection", &JoystickControler::normalizedDirection);
        b.Field("radius", &JoystickControler::radius);
        b.Field("parentPosition", &JoystickControler::parentPosition);
        b.Field("started", &JoystickControler::started);
        b.Field("drag", &JoystickControler::drag);
        b.Field("isEnabled", &JoystickControler::isEnabled);
        b.Field("keepOnScreen", &JoystickControler::keepOnScreen);
        b.Field("thumbZone", &JoystickControler::thumbZone);
        b.Method("ResetJoystick", &JoystickControler::ResetJoystick);
    }

private:
    // Moves the knob half way towards a screen point, within the ring; announces when asked.
    void Follow(glm::vec2 screenPoint, bool announce, bool firstTouch);
    void Announce(bool firstTouch);
    void Release();
    tide::RectTransform& Rect(const tide::Ref<tide::Image>& image, const char* field) const;
    bool RadiusUsable();
    // Where the ring goes for a press at `pointer`: under it, moved down into the thumb's zone and in
    // from the edges as far as asked, so it never sits half off an edge.
    glm::vec2 PlaceRing(const tide::RectTransform& ring, glm::vec2 pointer) const;
    // The new press began on a UI element that is not the joystick's own.
    bool PressTakenByOtherUi() const;

    // Ends the touch being followed and ignores the pointer until it is up.
    void CutOff();

    bool radiusReported_ = false;
    bool ignoringPress_ = false;
    bool pressJudged_ = false;  // the press held now was seen and judged
    bool waitingForLift_ = false;
    int sequences_ = 0;
    glm::vec2 ringShift_{0.0f};  // from the press to where the ring went, in screen pixels
    static inline std::vector<JoystickControler*> live_;
};

}  // namespace raft
