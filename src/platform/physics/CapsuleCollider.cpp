/*
 * Builds the capsule shape from the radius, height and direction that ShapeFields packs into one
 * vector.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {

Collider::Shape CapsuleCollider::BuildShape(const glm::vec4& fields, const glm::vec3& scale) const {
    int axis = static_cast<int>(fields.z);
    if (axis < 0 || axis > 2) {
        Log::Error("{}: direction is {}; it must be 0 (x), 1 (y) or 2 (z), so 1 is used", DebugName(), direction);
        axis = 1;
    }
    const glm::vec3 s = glm::abs(scale);
    // The remainders pick the two axes other than the capsule's own: axis 2 gives 0 and 1. With
    // scale (2, 3, 1) that makes across 3.
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    Shape shape;
    shape.kind = Shape::Kind::Capsule;
    shape.axis = axis;
    shape.extent.x = Checked(fields.x, "radius", 0) * across;
    shape.extent.y = Checked(fields.y, "height", 0) * s[axis];
    return shape;
}

TIDE_COMPONENT(CapsuleCollider)

}  // namespace tide
