#pragma once
// Rigidbody2D: a Box2D body for its object, in the world's x/y plane (z is left as it is). The 2D
// colliders on its object and below it (down to another body) are its fixtures.
//
// Kept in step with the transform both ways: a transform moved by game code teleports the body at the
// next physics step; after the step a simulated dynamic or kinematic body writes its position (x, y)
// and its turn about z back to the transform. Settings fields (bodyType, simulated, gravityScale, mass,
// ...) may change at any time and take effect at the next step. A body that is not simulated stays
// where its transform puts it and touches nothing; switching simulation off ends its collisions.

#include <glm/vec2.hpp>

#include <cstdint>

#include "platform/reflect/Enum.h"
#include "platform/scene/Component.h"

class b2Body;

namespace tide {

class PhysicsWorld2D;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
TIDE_ENUM(RigidbodyType2D, Dynamic, Kinematic, Static)

class Rigidbody2D : public Component {
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    bool simulated = true;
    float gravityScale = 1;
    float mass = 1;
    float linearDrag = 0;
    float angularDrag = 0.05f;
    bool freezeRotation = false;

    template <class B>
    static void Describe(B& b) {
        b.Field("bodyType", &Rigidbody2D::bodyType);
        b.Field("simulated", &Rigidbody2D::simulated);
        b.Field("gravityScale", &Rigidbody2D::gravityScale);
        b.Field("mass", &Rigidbody2D::mass);
        b.Field("linearDrag", &Rigidbody2D::linearDrag);
        b.Field("angularDrag", &Rigidbody2D::angularDrag);
        b.Field("freezeRotation", &Rigidbody2D::freezeRotation);
    }

    ~Rigidbody2D() override;
    void OnEnable() override;
    void OnDisable() override;

    // Moves the body to `position` during the next physics step: it gets the velocity that covers the
    // distance in that one step (gravity aside), so a dynamic body is still stopped by what is in its
    // way, and its own velocity is back as it was after the step. The last call before a step counts;
    // a body that is not simulated then ignores it. Box2D caps a step's travel at 2 units.
    void MovePosition(const glm::vec2& position);
    // Where the body is (the transform's x, y while it is not in a world).
    glm::vec2 position() const;
    // Turn about z in degrees.
    float rotation() const;
    glm::vec2 velocity() const;
    void SetVelocity(const glm::vec2& v);
    bool inWorld() const { return index_ >= 0; }

private:
    friend class PhysicsWorld2D;
    friend class Collider2D;

    // Brings the Box2D body in line with the fields and the transform before a step.
    void SyncBefore(float step);
    // After a step: undoes a MovePosition's velocity and writes the pose back to the transform.
    void SyncAfter();
    void ApplyMass();
    float CheckedSetting(float value, const char* field, float min, float fallback) const;

    b2Body* body_ = nullptr;
    PhysicsWorld2D* world_ = nullptr;
    int32_t index_ = -1;
    uint32_t poseVersion_ = 0;
    glm::vec2 writtenPosition_{0};
    float writtenAngle_ = 0;  // radians
    glm::vec2 moveTarget_{0};
    glm::vec2 savedVelocity_{0};
    float savedGravity_ = 0;
    bool movePending_ = false;
    bool moving_ = false;
    // Settings as last applied.
    RigidbodyType2D appliedType_ = RigidbodyType2D::Dynamic;
    bool appliedSimulated_ = true;
    float appliedGravity_ = 1;
    float appliedMass_ = 1;
    float massValue_ = 1;  // the mass in use: appliedMass_ once checked
    float appliedLinearDrag_ = 0;
    float appliedAngularDrag_ = 0.05f;
    bool appliedFreeze_ = false;
    bool massDirty_ = true;
    bool poseWarned_ = false;
};

}  // namespace tide
