#pragma once
// A trigger volume on the submarine's return detector that announces the return to the raft: when the
// collider of the object named `raftColliderName` enters it. Nobody listening: the entry is dropped.

#include <string>

#include "platform/runtime/Signal.h"
#include "platform/scene/Component.h"

namespace raft {

class TriggerOnRaft : public tide::Behaviour {
public:
    static inline tide::Signal<> OnRaft;

    std::string raftColliderName;

    void OnTriggerEnter(tide::Collider& other) override;

    template <class B>
    static void Describe(B& b) {
        b.Field("raftColliderName", &TriggerOnRaft::raftColliderName);
    }
};

}  // namespace raft
