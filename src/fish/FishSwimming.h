#pragma once
// Makes a spawned fish wander inside a rectangle of the underwater plane: straight toward a target,
// turning smoothly to face it, a new random target every few seconds. It moves only while its mesh is
// on screen, and its target picker stops for good the first time it fires while the fish is off
// screen, so a layer full of fish costs little more than the fish the camera sees.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Component.h"

namespace raft {

class FishSwimming : public tide::Behaviour {
public:
    glm::vec2 min{0};
    glm::vec2 max{0};
    glm::vec3 targetPosition{0};
    float speed = 1.2f;  // units per second
    float zPosition = 0;
    bool startedInvoke = false;
    bool isVisible = false;
    tide::Ref<tide::SkinnedMeshRenderer> m_Renderer;

    void Start() override;
    void Update() override;
    // Picks the next target; called only by the component's own repeating call.
    void Randomizer();

    template <class B>
    static void Describe(B& b) {
        b.Field("min", &FishSwimming::min);
        b.Field("max", &FishSwimming::max);
        b.Field("targetPosition", &FishSwimming::targetPosition);
        b.Field("speed", &FishSwimming::speed);
        b.Field("zPosition", &FishSwimming::zPosition);
        b.Field("startedInvoke", &FishSwimming::startedInvoke);
        b.Field("isVisible", &FishSwimming::isVisible);
        b.Field("m_Renderer", &FishSwimming::m_Renderer);
        b.Method("Randomizer", &FishSwimming::Randomizer);
    }
};

// Moves `from` toward `to` by at most `maxDistance`, landing exactly on `to` when it is that close.
glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxDistance);

}  // namespace raft
