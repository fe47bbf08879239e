#pragma once
// A trigger volume that calls one operation of a component by name when a collider enters it, for
// the scene's own wiring: walking into a money pile pays it out, walking past a station builds a pile.
// `otherName` limits it to colliders of that object name ("Player"); empty takes every collider.
// Wiring mistakes are reported when it wakes and again when it fires, which then does nothing.

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace raft {

class TriggerCall : public tide::Behaviour {
public:
    std::string otherName;
    tide::Ref<tide::Component> target;
    std::string operation;

    void Awake() override;
    void OnTriggerEnter(tide::Collider& other) override;
    // What entering does, callable by name too.
    void Call();

    template <class B>
    static void Describe(B& b) {
        b.Field("otherName", &TriggerCall::otherName);
        b.Field("target", &TriggerCall::target).Required();
        b.Field("operation", &TriggerCall::operation);
        b.Method("Call", &TriggerCall::Call);
    }
};

}  // namespace raft
