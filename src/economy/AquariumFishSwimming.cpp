/*
 * Moves the fish in a straight line toward targetPosition and turns it along the way, but only in
 * frames where its mesh is visible. The first such frame also schedules Randomizer, which replaces
 * the target from then on.
 */
#include "economy/AquariumFishSwimming.h"

#include <glm/geometric.hpp>

#include <algorithm>

#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void AquariumFishSwimming::Start() {
    skin_ = tide::Ref<tide::SkinnedMeshRenderer>(GetComponentInChildren<tide::SkinnedMeshRenderer>(true));
    Arrived();
}

void AquariumFishSwimming::Update() {
    const tide::SkinnedMeshRenderer* skin = skin_.get();
    if (!skin || !skin->isVisible()) {
        isVisible = false;
        return;
    }
    isVisible = true;
    tide::Transform& t = transform();
    const float dt = tide::Time::deltaTime();
    const glm::vec3 p = t.localPosition();
    const glm::vec3 to = targetPosition - p;
    const float left = glm::length(to);
    const float step = speed * dt;
    // Landing exactly on the target lets the comparison below end the turning, and avoids dividing
    // by zero when left is 0.
    t.SetLocalPosition(left <= step ? targetPosition : p + to / left * step);
    if (!startedInvoke) {
        startedInvoke = true;
        // The first pick comes after 3 seconds; the period is drawn once per fish, so fish don't
        // turn in step.
        CallRepeating("Randomizer", 3, tide::Random::Default().Range(6.0f, 12.0f));
    }
    if (t.localPosition() != targetPosition) {
        const glm::vec3 d = targetPosition - t.localPosition();
        const float k = std::min(1.0f, dt * 0.5f);
        const glm::vec3 forward = t.forward();
        t.SetForward(forward + k * (d - forward));
    }
}

void AquariumFishSwimming::Randomizer() {
    // The cancelled call still sets one last target, and startedInvoke stays true, so Update does
    // not schedule another.
    if (!isVisible) CancelCalls("Randomizer");
    targetPosition = tide::Random::Default().InsideUnitSphere() * randomInAquariumSphereSize;
}

TIDE_COMPONENT(AquariumFishSwimming)

}  // namespace raft
