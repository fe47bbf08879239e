#pragma once
// Marks the onboarding fish's model. It holds nothing and does nothing: the fish is known by its tag.

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class OnBoardFish : public tide::Behaviour {
public:
    template <class B>
    static void Describe(B&) {}
};

}  // namespace raft
