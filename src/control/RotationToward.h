#pragma once
// Turns `sub1` to face the joystick's direction at once (through a marker placed in front of it), and
// lets it drift back to its resting attitude at `speedToDefaultRotation` degrees a second. Announcements
// with either axis inside the dead zone (a straight push, the release) are ignored.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class RotationToward : public tide::Behaviour {
public:
    tide::Ref<tide::SceneObject> sub1;
    tide::Ref<tide::SceneObject> targetObject;
    glm::vec3 rotationAdjuster{0};  // x, y scale the input; z is the marker's z
    glm::vec3 velocity{0};
    glm::vec3 currentPosition{0};
    bool listenerAdded = false;
    float rotationSpeed = 0;
    glm::vec3 defaultRotation{0};  // Euler degrees
    float speedToDefaultRotation = 180;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnInput(glm::vec2 input, bool firstTouch);

    template <class B>
    static void Describe(B& b) {
        b.Field("sub1", &RotationToward::sub1).Required();
        b.Field("targetObject", &RotationToward::targetObject).Required();
        b.Field("rotationAdjuster", &RotationToward::rotationAdjuster);
        b.Field("velocity", &RotationToward::velocity);
        b.Field("currentPosition", &RotationToward::currentPosition);
        b.Field("listenerAdded", &RotationToward::listenerAdded);
        b.Field("rotationSpeed", &RotationToward::rotationSpeed);
        b.Field("defaultRotation", &RotationToward::defaultRotation);
        b.Field("speedToDefaultRotation", &RotationToward::speedToDefaultRotation);
    }
};

}  // namespace raft
