/*
 * Moves an upright capsule on request and reports what it touched. Move checks its input, brings
 * the physics world up to date, lets CapsuleMover work out the path through the Space adapter,
 * then writes the result to both the transform and the world. The flags and grounded state it
 * stores feed the next call, since steps are taken only from ground. DeliverHits runs last, so
 * handlers see the controller already in its new place.
 */
#include "platform/physics/CharacterController.h"

#include <btBulletCollisionCommon.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld3D.h"
#include "platform/scene/Guard.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {

SceneObject& ControllerHit::sceneObject() const {
    if (!collider) throw NullRefError("this ControllerHit holds no collider");
    return collider->sceneObject();
}

Transform& ControllerHit::transform() const { return sceneObject().transform; }

// Lends the world's queries to CapsuleMover, naming this controller in each one because the mover
// expects never to meet its own capsule. It holds plain references and lives for a single Move.
class CharacterController::Space final : public CapsuleMover::Space {
public:
    Space(PhysicsWorld3D& world, const CharacterController& self) : world_(world), self_(self) {}
    bool Sweep(const glm::vec3& from, const glm::vec3& to, CapsuleMover::Contact& hit, float& distance) override {
        return world_.SweepSolid(self_, from, to, hit, distance);
    }
    bool Overlap(const glm::vec3& at, glm::vec3& pushOut) override { return world_.PenetrationOut(self_, at, pushOut); }
    bool Ray(const glm::vec3& from, const glm::vec3& to, CapsuleMover::Contact& hit) override {
        return world_.RaySolid(self_, from, to, hit);
    }

private:
    PhysicsWorld3D& world_;
    const CharacterController& self_;
};

Collider::Shape CharacterController::BuildShape(const glm::vec4& fields, const glm::vec3& scale) const {
    const glm::vec3 s = glm::abs(scale);
    Shape shape;
    shape.kind = Shape::Kind::Capsule;
    shape.axis = 1;
    // The cross-section stays round, so the larger horizontal scale wins: radius 0.5 at scale (2,
    // 1, 3) becomes 1.5.
    shape.extent.x = Checked(fields.x, "radius", 0) * std::max(s.x, s.z);
    shape.extent.y = Checked(fields.y, "height", 0) * s.y;
    return shape;
}

void CharacterController::ShapePose(glm::vec3& origin, glm::quat& rotation) const {
    origin = transform().TransformPoint(center);
    // The identity rotation keeps the capsule upright, while its centre still follows the object's
    // full transform.
    rotation = glm::quat(1, 0, 0, 0);
}

CollisionFlags CharacterController::Move(const glm::vec3& motion) {
    PhysicsWorld3D* w = world();
    if (!w || !inWorld() || !IsAlive()) {
        if (!warnedInactive_) {
            warnedInactive_ = true;
            Log::Error("{}: Move called while the controller is disabled, inactive or destroyed; it did not move",
                       DebugName());
        }
        return CollisionFlags::None;
    }
    // Rearmed by a call that gets through, so each inactive spell logs one error rather than one
    // per call.
    warnedInactive_ = false;
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) {
        Log::Error("{}: Move({}, {}, {}) is not a number; the move is skipped", DebugName(), motion.x, motion.y,
                   motion.z);
        return CollisionFlags::None;
    }
    // At the default minimum of 0 even a zero motion goes on, which lets the downward probe
    // refresh the grounded state.
    if (glm::length(motion) < minMoveDistance) return flags_;

    w->SyncTransforms();
    const btVector3 o = bulletObject()->getWorldTransform().getOrigin();
    const glm::vec3 start(o.x(), o.y(), o.z());
    Space space(*w, *this);
    const CapsuleMover::Settings settings{slopeLimit, std::max(stepOffset, 0.0f), std::max(skinWidth, 0.0f)};
    const CapsuleMover::Result r = CapsuleMover::Move(space, settings, start, motion, grounded_, contacts_);

    const glm::vec3 delta = r.position - start;
    // The sweep tracks the capsule's centre, which `center` can offset from the object, so the
    // object is shifted by the difference.
    if (delta != glm::vec3(0)) transform().SetPosition(transform().position() + delta);
    w->Place(*this, r.position);
    flags_ = r.flags;
    grounded_ = Has(flags_, CollisionFlags::Below);
    DeliverHits(motion);
    return flags_;
}

void CharacterController::DeliverHits(const glm::vec3& motion) {
    // A nested Move stops here, leaving the hits_ list that the outer call is still walking
    // untouched.
    if (delivering_ || contacts_.empty()) return;
    delivering_ = true;
    // Handles first: handlers may destroy what was hit, and a Move from a handler reuses contacts_.
    hits_.clear();
    for (const CapsuleMover::Contact& c : contacts_)
        hits_.push_back({Ref<Collider>(static_cast<Collider*>(c.object->getUserPointer())), c.point, c.normal});
    const float length = glm::length(motion);
    const glm::vec3 direction = length > 0 ? motion / length : glm::vec3(0);
    SceneObject& o = sceneObject();
    for (std::size_t h = 0; h < hits_.size(); ++h) {
        Collider* other = hits_[h].collider.get();
        // Empty once an earlier handler has destroyed this collider.
        if (!other) continue;
        const ControllerHit hit{this, other, hits_[h].point, hits_[h].normal, direction, length};
        const auto& list = o.components();
        for (std::size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i].get();
            if (!c->IsAlive() || !c->isLive()) continue;
            Guard(*c, "OnControllerColliderHit", [&] { c->OnControllerColliderHit(hit); });
        }
        if (!IsAlive() || !o.activeInHierarchy()) break;
    }
    hits_.clear();
    delivering_ = false;
}

TIDE_COMPONENT(CharacterController)

}  // namespace tide
