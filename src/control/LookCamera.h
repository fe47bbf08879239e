#pragma once
// Keeps its object facing the camera that gives the view (labels and sprites in the world).

#include "platform/scene/Component.h"

namespace raft {

class LookCamera : public tide::Behaviour {
public:
    void Update() override;

    template <class B>
    static void Describe(B&) {}

private:
    bool warned_ = false;
};

}  // namespace raft
