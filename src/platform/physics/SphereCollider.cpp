/*
 * Builds the physics shape of a sphere from its radius field and the object's scale.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {

Collider::Shape SphereCollider::BuildShape(const glm::vec4& fields, const glm::vec3& scale) const {
    // Absolute values keep a mirrored scale from giving a negative radius: (-3, 1, 2) gives 3.
    const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    Shape shape;
    shape.kind = Shape::Kind::Sphere;
    shape.extent.x = Checked(fields.x, "radius", 0) * s;
    return shape;
}

TIDE_COMPONENT(SphereCollider)

}  // namespace tide
