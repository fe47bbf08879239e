#pragma once
// Marks a coin object; it has no behaviour.

#include "platform/scene/SceneObject.h"

namespace raft {

class CoinRef : public tide::Behaviour {
public:
    template <class B>
    static void Describe(B&) {}
};

}  // namespace raft
