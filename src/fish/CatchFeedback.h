#pragma once
// The feel of a catch, driven by the catcher's announcements: the caught fish is squashed and
// stretched as it is drawn in; a copy of `icon` flies from where the fish is on screen to `counter`
// over flightTime seconds, and the counter punches (grows by punchScale and settles) when it lands.
// The copy shows the caught kind's own icon (the one its inventory cell shows), or the template's
// picture for a kind without one. A touch with the hold full shakes `badge` side to side. Everything
// moves by tweens, so nothing here runs per frame.

#include "fx/SideShake.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Template.h"

namespace tide {
class SceneObject;
struct Sprite;
}

namespace raft {

class CatchFeedback : public tide::Behaviour {
public:
    tide::TemplateRef icon;                 // a UI element: anchored bottom left, centred on its pivot
    tide::Ref<tide::SceneObject> canvas;    // where the icons fly (the HUD's canvas object)
    tide::Ref<tide::SceneObject> counter;   // the fish counter's badge: where they land, and what punches
    tide::Ref<tide::SceneObject> badge;     // what shakes when the hold is full
    float flightTime = 0.45f;
    float punchScale = 1.25f;
    float shakeDistance = 18;  // canvas units

    template <class B>
    static void Describe(B& b) {
        b.Field("icon", &CatchFeedback::icon);
        b.Field("canvas", &CatchFeedback::canvas).Required();
        b.Field("counter", &CatchFeedback::counter).Required();
        b.Field("badge", &CatchFeedback::badge);
        b.Field("flightTime", &CatchFeedback::flightTime);
        b.Field("punchScale", &CatchFeedback::punchScale);
        b.Field("shakeDistance", &CatchFeedback::shakeDistance);
    }

    void OnEnable() override;
    void OnDisable() override;

    void Caught(tide::SceneObject& fish);
    void Full();

private:
    void Fly(const glm::vec3& from, const tide::Sprite* kindIcon);
    void Punch();

    bool punching_ = false;
    SideShake shake_;
};

}  // namespace raft
