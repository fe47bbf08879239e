/*
 * Adds up the horizontal distance between frames and plays a step each time it reaches a stride.
 */
#include "fx/Footsteps.h"

#include <glm/geometric.hpp>

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void Footsteps::OnEnable() {
    last_ = transform().position();
    walked_ = 0;
}

void Footsteps::Update() {
    const glm::vec3 now = transform().position();
    const glm::vec3 moved = now - last_;
    last_ = now;
    const float d = glm::length(glm::vec3(moved.x, 0, moved.z));
    // last_ has already advanced, so skipped movement is never counted later. At the default
    // stride the jump limit is 1.8 units.
    if (!mover || !mover->movementActive || !(stride > 0) || d > 3 * stride) return;
    walked_ += d;
    if (walked_ < stride) return;
    walked_ = 0;
    if (step) step->PlayStep(foot_);
    foot_ ^= 1;
}

TIDE_COMPONENT(Footsteps)

}  // namespace raft
