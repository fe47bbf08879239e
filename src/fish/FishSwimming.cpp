#include "fish/FishSwimming.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

namespace {

constexpr float kFirstPick = 2;  // seconds after the fish is first seen
constexpr float kShortestPeriod = 3, kLongestPeriod = 7;
constexpr float kTurnRate = 0.5f;  // share of the way to the heading per second

}  // namespace

glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxDistance) {
    const glm::vec3 d = to - from;
    const float squared = glm::dot(d, d);
    if (squared == 0 || (maxDistance >= 0 && squared <= maxDistance * maxDistance)) return to;
    return from + d / std::sqrt(squared) * maxDistance;
}

void FishSwimming::Start() { m_Renderer = GetComponentInChildren<tide::SkinnedMeshRenderer>(); }

void FishSwimming::Update() {
    if (!m_Renderer || !m_Renderer->isVisible()) {
        isVisible = false;
        return;
    }
    isVisible = true;
    tide::Transform& t = transform();
    const float dt = tide::Time::deltaTime();
    // Read while the pose is clean: a move leaves the heading as it is, and reading it after the move
    // would work the world pose out once more.
    const glm::vec3 f = t.forward();
    const glm::vec3 position = MoveTowards(t.position(), targetPosition, speed * dt);
    t.SetPosition(position);

    if (!startedInvoke) {
        startedInvoke = true;
        CallRepeating("Randomizer", kFirstPick, tide::Random::Default().Range(kShortestPeriod, kLongestPeriod));
    }

    if (targetPosition != position) {
        const glm::vec3 d = targetPosition - position;
        const float share = std::clamp(dt * kTurnRate, 0.0f, 1.0f);
        // The turn does not depend on how far away the target is.
        t.SetForward(f + share * (d - f));
    }
}

void FishSwimming::Randomizer() {
    // Off screen when the picker fires: this pick is its last.
    if (!isVisible) CancelCalls("Randomizer");
    tide::Random& random = tide::Random::Default();
    const float x = random.Range(min.x, max.x);
    const float y = random.Range(min.y, max.y);
    targetPosition = {x, y, zPosition};
}

TIDE_COMPONENT(FishSwimming)

}  // namespace raft
