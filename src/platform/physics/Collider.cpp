#include "platform/physics/Collider.h"

#include <btBulletCollisionCommon.h>
#include <glm/geometric.hpp>

#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/ColliderPlacing.h"
#include "platform/physics/PhysicsWorld3D.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace tide {
namespace {

// Shapes never shrink below this, so a collider scaled to nothing stays a valid (tiny) shape.
constexpr float kMinExtent = 1e-4f;

}  // namespace

void detail::ShapeFieldWritten(Collider& owner) {
    if (owner.world_ && owner.inWorld()) owner.world_->FieldsWritten(owner);
}

Collider::Collider() = default;

Collider::Collider(OwnPose) : ownPose_(true) {}

Collider::~Collider() {
    if (world_) world_->Forget(*this);
}

// A collider's engine never changes, so the world it joined before is the one to join again.
void Collider::OnEnable() { (world_ ? *world_ : scene().engine().System<PhysicsWorld3D>()).Add(*this); }

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

void Collider::ResetForReuse() {
    // Never handed to a world since it was made or last reset (a display copy switched off before its
    // handlers): its state is still a new one's.
    if (!world_ && id_ == 0) return;
    PhysicsWorld3D* world = world_;
    if (world) world->Forget(*this);
    static_cast<detail::ColliderState&>(*this) = detail::ColliderState{};
    world_ = world;
}

float Collider::Checked(float value, const char* field, float min) const {
    if (std::isfinite(value) && value >= min) return value;
    Log::Error("{}: {} is {}; it must be a number of at least {}, so {} is used", DebugName(), field, value, min, min);
    return min;
}

void Collider::ShapePose(glm::vec3& origin, glm::quat& rotation) const {
    const Transform& t = transform();
    origin = center.get() == glm::vec3(0) ? t.position() : t.TransformPoint(center);
    rotation = t.rotation();
}

bool Collider::SyncShape(const Transform& t, bool& filterChanged, bool fieldsWritten) {
    const uint32_t version = t.poseVersion();
    filterChanged = false;
    // A shape field tells the world when it is written, so a collider that only moved has the fields it
    // was built from.
    const bool read = fieldsWritten || !synced_;
    if (!read) {
        if (version == poseVersion_) return false;
        // Most things that move only move: the shape stays as built and only the pose is placed.
        if (!ownPose_ && t.lossyScale() == builtScale_) {
            PlaceAt(builtCenter_ == glm::vec3(0) ? t.position() : t.TransformPoint(builtCenter_), t.rotation());
            poseVersion_ = version;
            return true;
        }
    }
    glm::vec4 fields = builtFields_;
    if (read) {
        fields = ShapeFields();
        const bool trigger = triggerShape();
        filterChanged = synced_ && trigger != builtTrigger_;
        builtTrigger_ = trigger;
        placed_.trigger = trigger;
        if (synced_ && version == poseVersion_ && fields == builtFields_ && center.get() == builtCenter_) return false;
    }

    const glm::vec3 scale = t.lossyScale();
    if (!synced_ || (read && fields != builtFields_) || scale != builtScale_) RebuildShape(fields, scale);
    glm::vec3 origin;
    glm::quat rotation;
    ShapePose(origin, rotation);
    PlaceAt(origin, rotation);
    poseVersion_ = version;
    if (read) {
        builtCenter_ = center;
        centred_ = !ownPose_ && builtCenter_ == glm::vec3(0);
    }
    synced_ = true;
    return true;
}

void Collider::PoseNotANumber() {
    if (poseWarned_) return;
    poseWarned_ = true;
    Log::Error("{}: its world pose is not a number (position or rotation set to NaN or infinity); the collider "
               "stays where it was",
               DebugName());
}

void Collider::RebuildShape(const glm::vec4& fields, const glm::vec3& scale) {
    Shape s = BuildShape(fields, scale);
    s.extent = glm::max(s.extent, glm::vec3(kMinExtent));
    builtFields_ = fields;
    builtScale_ = scale;
    if (shape_ && s == built_) return;
    built_ = s;
    placed_.kind = s.kind == Shape::Kind::Box      ? PlacedShape::Kind::Box
                   : s.kind == Shape::Kind::Sphere ? PlacedShape::Kind::Sphere
                                                   : PlacedShape::Kind::Other;
    placed_.SetExtent(btVector3(s.extent.x, s.extent.y, s.extent.z));
    std::unique_ptr<btCollisionShape> shape;
    switch (s.kind) {
        case Shape::Kind::Box:
            shape = std::make_unique<btBoxShape>(btVector3(s.extent.x, s.extent.y, s.extent.z));
            break;
        case Shape::Kind::Sphere:
            shape = std::make_unique<btSphereShape>(s.extent.x);
            break;
        case Shape::Kind::Capsule: {
            // Bullet measures the straight part between the caps.
            const float radius = s.extent.x;
            const float straight = std::max(s.extent.y - 2 * radius, 0.0f);
            if (s.axis == 0)
                shape = std::make_unique<btCapsuleShapeX>(radius, straight);
            else if (s.axis == 2)
                shape = std::make_unique<btCapsuleShapeZ>(radius, straight);
            else
                shape = std::make_unique<btCapsuleShape>(radius, straight);
            break;
        }
    }
    if (!bullet_) {
        bullet_ = std::make_unique<btCollisionObject>();
        bullet_->setUserPointer(this);
        // Nothing here is simulated: the world only detects overlaps and answers queries.
        bullet_->setCollisionFlags(bullet_->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    bullet_->setCollisionShape(shape.get());
    shape_ = std::move(shape);  // the old shape goes only after Bullet lets go of it
    if (world_ && inWorld()) world_->ShapeReplaced(*this);
}

bool Collider::Contains(const glm::vec3& worldPoint) const {
    if (!bullet_ || !inWorld()) return false;
    const btVector3 p = bullet_->getWorldTransform().invXform(btVector3(worldPoint.x, worldPoint.y, worldPoint.z));
    const glm::vec3 local(p.x(), p.y(), p.z());
    switch (built_.kind) {
        case Shape::Kind::Box:
            return std::fabs(local.x) <= built_.extent.x && std::fabs(local.y) <= built_.extent.y &&
                   std::fabs(local.z) <= built_.extent.z;
        case Shape::Kind::Sphere:
            return glm::dot(local, local) <= built_.extent.x * built_.extent.x;
        case Shape::Kind::Capsule: {
            const float radius = built_.extent.x;
            const float half = std::max(built_.extent.y * 0.5f - radius, 0.0f);
            glm::vec3 q = local;
            q[built_.axis] -= std::clamp(q[built_.axis], -half, half);
            return glm::dot(q, q) <= radius * radius;
        }
    }
    return false;
}

}  // namespace tide
