#pragma once
// A coin's flight to a screen element (the money counter): from where it starts, a straight line to
// the world point the view camera shows under the element's centre (RectTransform::FlightPoint),
// read afresh each frame, taking 1 / speed seconds while the coin grows or shrinks to newScale. On
// arrival it adds the economy's money per coin to the balance, tells Landed, and is gone.

#include <glm/vec3.hpp>

#include "platform/anim/Tween.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/Signal.h"
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"

namespace raft {

class MoveToUI : public tide::Behaviour {
public:
    // A coin has landed on `rect`, paying `money`: for the pops and floating numbers of the scene.
    static inline tide::Signal<tide::RectTransform&, int> Landed;

    tide::Ref<tide::RectTransform> targetRect;
    glm::vec3 newScale{1};
    float speed = 5;          // flights per second
    float targetDepth = 4;    // in front of the view camera, where the flight ends

    void Start() override;

    template <class B>
    static void Describe(B& b) {
        b.Field("targetRect", &MoveToUI::targetRect);
        b.Field("newScale", &MoveToUI::newScale);
        b.Field("speed", &MoveToUI::speed);
        b.Field("targetDepth", &MoveToUI::targetDepth);
    }

private:
    tide::Routine Flight();
    glm::vec3 Goal(const glm::vec3& otherwise) const;
    void Arrive();

    tide::Tween grow_;
};

}  // namespace raft
