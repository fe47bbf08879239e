/*
 * Carries state between a component, its Box2D body and its transform around each physics step.
 * SyncBefore pushes changed settings, a moved transform and a pending MovePosition into the body;
 * SyncAfter takes the temporary move velocity off again and copies the resulting pose back. Both
 * dereference body_ unchecked, so they need a live body and must run in that order. The applied
 * and written fields remember what was last exchanged, which is how each side's changes are told
 * apart.
 */
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>
#include <glm/trigonometric.hpp>

#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {
namespace {

b2BodyType ToBox2D(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    // Dynamic breaks out to here, and so would a value outside the enum.
    return b2_dynamicBody;
}

}  // namespace

Rigidbody2D::~Rigidbody2D() {
    if (world_) world_->ForgetBody(*this);
}

void Rigidbody2D::OnEnable() { scene().engine().System<PhysicsWorld2D>().AddBody(*this); }

void Rigidbody2D::OnDisable() {
    if (world_) world_->RemoveBody(*this);
}

void Rigidbody2D::MovePosition(const glm::vec2& target) {
    // A NaN or infinite target would end up in the body's velocity, so it is refused here and an
    // earlier pending target stays in force.
    if (!std::isfinite(target.x) || !std::isfinite(target.y)) {
        Log::Error("{}: MovePosition({}, {}) is not a number; the move is skipped", DebugName(), target.x, target.y);
        return;
    }
    moveTarget_ = target;
    movePending_ = true;
}

glm::vec2 Rigidbody2D::position() const {
    if (body_) return {body_->GetPosition().x, body_->GetPosition().y};
    const glm::vec3 p = transform().position();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    return glm::degrees(body_ ? body_->GetAngle() : PhysicsWorld2D::TurnAboutZ(transform().rotation()));
}

glm::vec2 Rigidbody2D::velocity() const {
    if (!body_) return {0, 0};
    // Between SyncBefore and SyncAfter the body carries the velocity made up for MovePosition, so
    // the body's own one is reported instead.
    if (moving_) return savedVelocity_;
    return {body_->GetLinearVelocity().x, body_->GetLinearVelocity().y};
}

void Rigidbody2D::SetVelocity(const glm::vec2& v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
        Log::Error("{}: SetVelocity({}, {}) is not a number; the velocity is kept", DebugName(), v.x, v.y);
        return;
    }
    if (!body_) return;
    body_->SetLinearVelocity({v.x, v.y});
    // Setting a zero velocity does not wake a Box2D body by itself.
    body_->SetAwake(true);
}

float Rigidbody2D::CheckedSetting(float value, const char* field, float min, float fallback) const {
    // NaN fails the finite test, and a minimum of -INFINITY lets every finite value through. A
    // mass of 0 is below 1e-4, so it is logged and 1 is used.
    if (std::isfinite(value) && value >= min) return value;
    Log::Error("{}: {} is {}; it must be a number of at least {}, so {} is used", DebugName(), field, value, min,
               fallback);
    return fallback;
}

void Rigidbody2D::SyncBefore(float step) {
    b2Body& b = *body_;
    // Settings: each applied when its field changed, so a bad value is reported once.
    if (bodyType != appliedType_) {
        appliedType_ = bodyType;
        b.SetType(ToBox2D(bodyType));
        massDirty_ = true;
    }
    if (simulated != appliedSimulated_) {
        appliedSimulated_ = simulated;
        b.SetEnabled(simulated);
    }
    auto changed = [](float field, float& applied) {
        // NaN never equals itself; without the second test a NaN field would count as changed, and
        // be logged, at every step.
        if (field == applied || (std::isnan(field) && std::isnan(applied))) return false;
        applied = field;
        return true;
    };
    if (changed(gravityScale, appliedGravity_))
        b.SetGravityScale(CheckedSetting(gravityScale, "gravityScale", -INFINITY, 0));
    if (changed(linearDrag, appliedLinearDrag_)) b.SetLinearDamping(CheckedSetting(linearDrag, "linearDrag", 0, 0));
    if (changed(angularDrag, appliedAngularDrag_))
        b.SetAngularDamping(CheckedSetting(angularDrag, "angularDrag", 0, 0));
    if (changed(mass, appliedMass_)) {
        massValue_ = CheckedSetting(mass, "mass", 1e-4f, 1);
        massDirty_ = true;
    }
    if (freezeRotation != appliedFreeze_) {
        appliedFreeze_ = freezeRotation;
        b.SetFixedRotation(freezeRotation);
        massDirty_ = true;
    }
    // Comes after the type and rotation settings because SetType and SetFixedRotation make Box2D
    // recompute the mass from the fixtures, which would overwrite the mass set here.
    if (massDirty_) ApplyMass();

    // Game code moved the transform: the body goes there.
    const Transform& t = transform();
    const uint32_t version = t.poseVersion();
    if (version != poseVersion_) {
        const glm::vec3 p = t.position();
        const float turn = PhysicsWorld2D::TurnAboutZ(t.rotation());
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(turn)) {
            poseWarned_ = false;
            b.SetTransform({p.x, p.y}, turn);
            // SetTransform leaves a sleeping body asleep, and it could then hang at its new place
            // without falling.
            b.SetAwake(true);
            writtenPosition_ = {p.x, p.y};
            writtenAngle_ = turn;
        } else if (!poseWarned_) {
            poseWarned_ = true;
            Log::Error("{}: its world pose is not a number; the body stays where it was", DebugName());
        }
        // Taken even for a bad pose, so the transform is not read again until it changes.
        poseVersion_ = version;
    }

    moving_ = false;
    if (!movePending_) return;
    // Cleared before the test below, so a move the body cannot make is dropped rather than kept
    // for a later step.
    movePending_ = false;
    if (!b.IsEnabled() || b.GetType() == b2_staticBody || !(step > 0)) return;
    const b2Vec2 v = b.GetLinearVelocity();
    savedVelocity_ = {v.x, v.y};
    savedGravity_ = b.GetGravityScale();
    const b2Vec2 now = b.GetPosition();
    // Box2D damps a dynamic body's velocity before moving it; ask for that much more.
    const float undamp = b.GetType() == b2_dynamicBody ? 1 + step * b.GetLinearDamping() : 1;
    // Box2D divides the velocity by 1 + step * damping. To go 0.1 in a step of 0.02 with damping
    // 0.5, 5 * 1.01 = 5.05 is set, which damps to 5 and covers 0.1.
    b.SetLinearVelocity({(moveTarget_.x - now.x) / step * undamp, (moveTarget_.y - now.y) / step * undamp});
    b.SetGravityScale(0);
    b.SetAwake(true);
    moving_ = true;
}

void Rigidbody2D::SyncAfter() {
    b2Body& b = *body_;
    // Done before the early return below, so a body disabled during the step still gets its
    // velocity and gravity back. What collisions did to the velocity in that step is discarded.
    if (moving_) {
        moving_ = false;
        b.SetLinearVelocity({savedVelocity_.x, savedVelocity_.y});
        b.SetGravityScale(savedGravity_);
    }
    if (!b.IsEnabled() || b.GetType() == b2_staticBody) return;
    const b2Vec2 p = b.GetPosition();
    const float angle = b.GetAngle();
    // An exact comparison: a body at rest leaves the transform and its pose version untouched.
    if (p.x == writtenPosition_.x && p.y == writtenPosition_.y && angle == writtenAngle_) return;
    Transform& t = transform();
    glm::vec3 world = t.position();
    world.x = p.x;
    world.y = p.y;
    if (angle != writtenAngle_) {
        // Turn by the change about z, so a tilt about x or y that the transform has survives.
        t.SetPositionAndRotation(world, glm::angleAxis(angle - writtenAngle_, glm::vec3(0, 0, 1)) * t.rotation());
    } else {
        t.SetPosition(world);
    }
    writtenPosition_ = {p.x, p.y};
    writtenAngle_ = angle;
    // Records the version this write produced; otherwise the next SyncBefore would take it for a
    // move by game code and teleport the body.
    poseVersion_ = t.poseVersion();
}

void Rigidbody2D::ApplyMass() {
    massDirty_ = false;
    b2Body& b = *body_;
    // A later switch to dynamic marks the mass dirty again, so nothing is lost by returning here.
    if (b.GetType() != b2_dynamicBody) return;
    const float m = massValue_;
    // Box2D derives mass from the fixtures' areas; keep their proportions and set the total.
    b.ResetMassData();
    b2MassData md;
    b.GetMassData(&md);
    if (md.mass > 0) {
        // Inertia scales with mass: fixtures giving mass 4 and inertia 2, with a wanted mass of 1,
        // end at inertia 0.5. Without fixture mass there is no ratio to take, so inertia is 0 and
        // the centre is the body's origin.
        md.I *= m / md.mass;
    } else {
        md.I = 0;
        md.center.SetZero();
    }
    md.mass = m;
    b.SetMassData(&md);
}

TIDE_COMPONENT(Rigidbody2D)

}  // namespace tide
