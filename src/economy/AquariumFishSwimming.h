#pragma once
// A fish in the aquarium: wanders inside a sphere around the tank's centre while the camera sees it,
// turning gently toward where it goes, and picks a new spot now and then. A fish that is off screen
// when it would pick one stops picking for good; it finishes its last move once it is seen again.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/runtime/Signal.h"
#include "platform/scene/Component.h"

namespace raft {

class AquariumFishSwimming : public tide::Behaviour {
public:
    // A fish has landed in the tank and starts to wander (its first frame there).
    static inline tide::Signal<> Arrived;

    glm::vec2 min{0}, max{0};
    glm::vec3 targetPosition{0};  // local to the tank
    float speed = 0.5f;           // units per second
    float zPosition = 0;
    bool startedInvoke = false;
    bool isVisible = false;
    float randomInAquariumSphereSize = 1.7f;

    void Start() override;
    void Update() override;
    void Randomizer();

    template <class B>
    static void Describe(B& b) {
        b.Field("min", &AquariumFishSwimming::min);
        b.Field("max", &AquariumFishSwimming::max);
        b.Field("targetPosition", &AquariumFishSwimming::targetPosition);
        b.Field("speed", &AquariumFishSwimming::speed);
        b.Field("zPosition", &AquariumFishSwimming::zPosition);
        b.Field("startedInvoke", &AquariumFishSwimming::startedInvoke);
        b.Field("isVisible", &AquariumFishSwimming::isVisible);
        b.Field("randomInAquariumSphereSize", &AquariumFishSwimming::randomInAquariumSphereSize);
        b.Method("Randomizer", &AquariumFishSwimming::Randomizer);
    }

private:
    tide::Ref<tide::SkinnedMeshRenderer> skin_;
};

}  // namespace raft
