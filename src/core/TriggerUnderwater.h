#pragma once
// A trigger volume on the walking character that announces the entry into the sea: when the collider
// of the object named `waterColliderName` enters it. Every entry counts; the listener decides whether
// to act. Nobody listening: the entry is dropped.

#include <string>

#include "platform/runtime/Signal.h"
#include "platform/scene/Component.h"

namespace raft {

class TriggerUnderwater : public tide::Behaviour {
public:
    static inline tide::Signal<> Underwater;

    std::string waterColliderName;

    void OnTriggerEnter(tide::Collider& other) override;

    template <class B>
    static void Describe(B& b) {
        b.Field("waterColliderName", &TriggerUnderwater::waterColliderName);
    }
};

}  // namespace raft
