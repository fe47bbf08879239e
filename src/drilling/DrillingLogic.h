#pragma once
// The drill's trigger volume on the submarine. Every contact becomes the drill event: the object whose
// collider touched the volume, and whether the contact began or goes on (true) or ended (false). Staying
// contacts are reported every physics step. Nobody listening: nothing is raised.

#include "platform/runtime/Signal.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class DrillingLogic : public tide::Behaviour {
public:
    static inline tide::Signal<tide::SceneObject&, bool> RunDrilling;

    void OnTriggerEnter(tide::Collider& other) override;
    void OnTriggerStay(tide::Collider& other) override;
    void OnTriggerExit(tide::Collider& other) override;

    template <class B>
    static void Describe(B&) {}
};

}  // namespace raft
