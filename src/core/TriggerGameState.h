#pragma once
// Both zone announcements in one volume, with a flag: true when the water's collider entered, false
// when the raft's did. It also remembers which of the two came last. The water is tested first, so a
// volume given one name for both ends on the raft (true, then false). Joining and leaving are atomic.

#include <string>

#include "platform/runtime/AtomicSignal.h"
#include "platform/scene/Component.h"

namespace raft {

class TriggerGameState : public tide::Behaviour {
public:
    // The handler shape listeners give: void Handler(bool underwater).
    using CollisionDetected = void (*)(bool underwater);
    static inline tide::AtomicSignal<bool> OnCollisionDetected;

    bool underwater = false;
    std::string waterColliderName;
    std::string raftCollidername;

    void OnTriggerEnter(tide::Collider& other) override;

    template <class B>
    static void Describe(B& b) {
        b.Field("underwater", &TriggerGameState::underwater);
        b.Field("waterColliderName", &TriggerGameState::waterColliderName);
        b.Field("raftCollidername", &TriggerGameState::raftCollidername);
    }
};

}  // namespace raft
