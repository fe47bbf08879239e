#pragma once
// Turns the submarine's visible body to look where the joystick points. Underwater without input it
// settles to a resting attitude; on the raft it is held in its raft attitude. The game state flips
// `isActive` between the two. The look rotation is worked out when an announcement arrives and applied
// at every physics step. Near the surface the nose may point no higher than `surfacePitch`: pressed
// against it with the stick held up, the body lies level along its heading rather than standing on
// its tail. The limit eases in from `levelFrom` to `levelTo` below `surfaceHeight`.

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
    float surfaceHeight = 0;
    float levelFrom = 0;  // depths; the limit is off while levelFrom is not above levelTo
    float levelTo = 0;
    float surfacePitch = 15;  // degrees above level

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
        b.Field("surfaceHeight", &SubmarineChildRotation::surfaceHeight);
        b.Field("levelFrom", &SubmarineChildRotation::levelFrom);
        b.Field("levelTo", &SubmarineChildRotation::levelTo);
        b.Field("surfacePitch", &SubmarineChildRotation::surfacePitch);
    }

private:
    // `look` with its nose lowered to the steepest pitch allowed at the body's depth.
    glm::quat Leveled(const glm::quat& look) const;
};

}  // namespace raft
