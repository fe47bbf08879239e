#pragma once
// A collider's placing, inline for the world's pass: most colliders that it looks at only moved, and
// for them the pass is this and the bounds.

#include <LinearMath/btTransform.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <cmath>
#include <cstring>

#include "platform/physics/Collider.h"
#include "platform/scene/Transform.h"

namespace tide {
namespace detail {

// v - v is 0 for a number and NaN for infinity or NaN, and a sum with a NaN in it is NaN: one test for
// all three.
inline bool Finite(const glm::vec3& v) {
    const float zero = (v.x - v.x) + (v.y - v.y) + (v.z - v.z);
    return zero == zero;
}
inline bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// Bit for bit: what is unchanged is the same bits, and anything else goes on to the exact test.
template <class V>
inline bool SameBits(const V& a, const V& b) {
    return std::memcmp(&a, &b, sizeof(V)) == 0;
}

}  // namespace detail

[[gnu::always_inline]] inline bool Collider::Sync(const Transform& t, bool& filterChanged, bool fieldsWritten) {
    filterChanged = false;
    // A shape field tells the world when it is written, so a collider that only moved has the fields it
    // was built from; at its own scale and with no offset, its pose is the transform's.
    if (!fieldsWritten && centred_) {
        const uint32_t version = t.poseVersion();
        if (version == poseVersion_) return false;
        const Transform::WorldPose pose = t.worldPose();
        if (detail::SameBits(pose.scale, builtScale_)) {
            PlaceAt(pose.position, pose.rotation);
            poseVersion_ = version;
            return true;
        }
    }
    return SyncShape(t, filterChanged, fieldsWritten);
}

[[gnu::always_inline]] inline void Collider::PlaceAt(const glm::vec3& origin, const glm::quat& rotation) {
    // The built rotation was a number, so an unchanged one needs no check.
    const bool turned = !detail::SameBits(rotation, builtRotation_) && rotation != builtRotation_;
    if (!detail::Finite(origin) || (turned && !detail::Finite(rotation))) return PoseNotANumber();
    poseWarned_ = false;
    btTransform& pose = bullet_->getWorldTransform();
    pose.setOrigin(btVector3(origin.x, origin.y, origin.z));
    // The basis and the placed record's axes are rebuilt only when the rotation changed.
    if (turned) {
        pose.setRotation(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w));
        builtRotation_ = rotation;
        placed_.Place(pose);
    } else {
        placed_.origin[0] = origin.x;
        placed_.origin[1] = origin.y;
        placed_.origin[2] = origin.z;
    }
}

}  // namespace tide
