#pragma once
// Turns the submarine's visible body to look where the joystick points. Underwater without input it
// settles to a resting attitude; on the raft it is held in its raft attitude. The game state flips
// `isActive` between the two. The look rotation is worked out when an announcement arrives and applied
// at every physics step.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class SubmarineChildRotation : public tide::Behaviour {
public:
    tide::Ref<tide::SceneObject> childObject;
    bool isActive = false;
    glm::vec3 defaultUnderWaterRotation{0};  // Euler degrees (tide order: Z, then X, then Y)
    glm::vec3 defaultRotation{0};            // Euler degrees
    float maxDeltaToDefaultRotation = 180;   // degrees per physics step towards a resting attitude
    glm::vec3 target{0};                     // z comes from the scene
    glm::quat rotation{1, 0, 0, 0};
    glm::vec2 currentInput{0};

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

    // Joystick listener; `firstTouch` does not matter here.
    void OnInput(glm::vec2 input, bool firstTouch);

    template <class B>
    static void Describe(B& b) {
        b.Field("childObject", &SubmarineChildRotation::childObject).Required();
        b.Field("isActive", &SubmarineChildRotation::isActive);
        b.Field("defaultUnderWaterRotation", &SubmarineChildRotation::defaultUnderWaterRotation);
        b.Field("defaultRotation", &SubmarineChildRotation::defaultRotation);
        b.Field("maxDeltaToDefaultRotation", &SubmarineChildRotation::maxDeltaToDefaultRotation);
        b.Field("target", &SubmarineChildRotation::target);
        b.Field("rotation", &SubmarineChildRotation::rotation);
        b.Field("currentInput", &SubmarineChildRotation::currentInput);
    }
};

}  // namespace raft
