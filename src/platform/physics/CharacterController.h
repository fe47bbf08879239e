#pragma once
// CharacterController: an upright capsule moved by game code with Move(motion), which collides with
// and slides along solid colliders (CapsuleMover has the passes), walks up steps of at most
// `stepOffset` and slopes of at most `slopeLimit` degrees, and keeps `skinWidth` clear of what it
// touches. It is itself a solid collider: it stops rays and sets off trigger volumes, found at each
// physics step wherever its moves have put it.
//
// isGrounded(): the last Move touched something below the capsule (within the skin). Each Move hands
// the surfaces it touched to OnControllerColliderHit of every live component on the controller's
// object, after the move is done; a Move made from inside that handler reports no hits of its own.
// The capsule stays upright whatever the object's rotation; `center` is in the object's local space.

#include <glm/vec3.hpp>

#include <vector>

#include "platform/physics/CapsuleMover.h"
#include "platform/physics/Collider.h"

namespace tide {

class CharacterController;

struct ControllerHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;  // what was touched
    glm::vec3 point{0};
    glm::vec3 normal{0};         // unit, facing the capsule
    glm::vec3 moveDirection{0};  // unit direction of the Move
    float moveLength = 0;        // length of the Move's motion

    SceneObject& sceneObject() const;
    Transform& transform() const;
};

class CharacterController : public Collider {
public:
    ShapeField<float> height{this, 2.0f};  // end to end, caps included
    ShapeField<float> radius{this, 0.5f};
    float slopeLimit = 45;   // degrees
    float stepOffset = 0.3f;
    float skinWidth = 0.02f;
    float minMoveDistance = 0;  // shorter moves are ignored (flags and grounded unchanged)

    template <class B>
    static void Describe(B& b) {
        b.Field("center", &Collider::center);
        b.Field("height", &CharacterController::height);
        b.Field("radius", &CharacterController::radius);
        b.Field("slopeLimit", &CharacterController::slopeLimit);
        b.Field("stepOffset", &CharacterController::stepOffset);
        b.Field("skinWidth", &CharacterController::skinWidth);
        b.Field("minMoveDistance", &CharacterController::minMoveDistance);
    }

    CharacterController() : Collider(OwnPose{}) {}

    // Moves by `motion` (world units) as far as solid colliders allow and returns what it touched.
    CollisionFlags Move(const glm::vec3& motion);
    bool isGrounded() const { return grounded_; }
    CollisionFlags collisionFlags() const { return flags_; }

protected:
    glm::vec4 ShapeFields() const override { return {radius.get(), height.get(), 0, 0}; }
    Shape BuildShape(const glm::vec4& fields, const glm::vec3& scale) const override;
    void ShapePose(glm::vec3& origin, glm::quat& rotation) const override;
    bool triggerShape() const override { return false; }

private:
    class Space;
    struct Hit {
        Ref<Collider> collider;
        glm::vec3 point;
        glm::vec3 normal;
    };
    void DeliverHits(const glm::vec3& motion);

    std::vector<CapsuleMover::Contact> contacts_;
    std::vector<Hit> hits_;
    CollisionFlags flags_ = CollisionFlags::None;
    bool grounded_ = false;
    bool delivering_ = false;
    bool warnedInactive_ = false;
};

}  // namespace tide
