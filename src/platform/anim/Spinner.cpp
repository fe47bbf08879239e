#include "platform/anim/Spinner.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {

namespace {
// A source that moves further than this in one pass has jumped rather than travelled.
constexpr float kJump = 50;
}  // namespace

void Spinner::OnEnable() {
    AnimatedBehaviour::OnEnable();
    rest_ = transform().localRotation();
    tracking_ = false;
    angle_ = 0;
    rate_ = std::max(0.0f, idleTurns);
}

glm::vec3 Spinner::SourcePosition() const {
    return speedFrom ? speedFrom->transform.position() : transform().position();
}

void Spinner::Animate(float dt) {
    if (!(dt > 0)) return;
    const glm::vec3 at = SourcePosition();
    const float moved = tracking_ ? glm::distance(at, last_) : 0;
    speed_ = moved < kJump && std::isfinite(moved) ? moved / dt : 0;
    last_ = at;
    tracking_ = true;
    const float target = std::clamp(idleTurns + turnsPerSpeed * speed_, 0.0f, std::max(0.0f, maxTurns));
    // Eased toward the target: exact for any frame time, and a settled rate once it is reached.
    const float k = spinUpTime > 0 ? 1 - std::exp(-dt / spinUpTime) : 1;
    rate_ += (target - rate_) * k;
    angle_ = std::fmod(angle_ + rate_ * dt * 360.0f, 360.0f);
    const float len = glm::length(axis);
    if (!(len > 1e-6f) || !std::isfinite(len)) return;
    transform().SetLocalRotation(glm::angleAxis(glm::radians(angle_), axis / len) * rest_);
}

TIDE_COMPONENT(Spinner)

}  // namespace tide
