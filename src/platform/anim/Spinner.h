#pragma once
// Spinner: turns its object about a local axis, faster the faster something moves (a propeller that
// spins with its boat's speed, a wheel).
//
// Each animation pass the rate is idleTurns + turnsPerSpeed x the speed of `speedFrom` (its world
// position's change over the pass; this object when unset), in turns a second; the shown rate eases
// toward it over about spinUpTime seconds, so a start reads as spinning up. The turn is about `axis`
// in the object's parent space, on top of the rotation the object had when the spinner was enabled.
// A jump of the source (a teleport, or the first pass after enabling) counts as no speed.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/anim/AnimationSystem.h"
#include "platform/scene/Ref.h"

namespace tide {

class SceneObject;

class Spinner : public AnimatedBehaviour {
public:
    glm::vec3 axis{0, 0, 1};
    float idleTurns = 0.3f;      // turns a second at rest
    float turnsPerSpeed = 0.5f;  // more turns a second per world unit a second
    float maxTurns = 6;          // never faster: the eye reads more as a blur that stands still
    float spinUpTime = 0.25f;
    Ref<SceneObject> speedFrom;

    template <class B>
    static void Describe(B& b) {
        b.Field("axis", &Spinner::axis);
        b.Field("idleTurns", &Spinner::idleTurns);
        b.Field("turnsPerSpeed", &Spinner::turnsPerSpeed);
        b.Field("maxTurns", &Spinner::maxTurns);
        b.Field("spinUpTime", &Spinner::spinUpTime);
        b.Field("speedFrom", &Spinner::speedFrom);
    }

    // Turns a second shown now.
    float rate() const { return rate_; }
    // The source's speed over the last pass, world units a second.
    float speed() const { return speed_; }

    void OnEnable() override;
    void Animate(float dt) override;

private:
    glm::vec3 SourcePosition() const;

    glm::quat rest_{1, 0, 0, 0};
    glm::vec3 last_{0};
    bool tracking_ = false;
    float rate_ = 0, speed_ = 0, angle_ = 0;
};

}  // namespace tide
