/*
 * Turns a box's size and the object's scale into the half extents Bullet takes, so size (1, 2, 3)
 * at scale (-2, 1, 1) gives (1, 1, 1.5).
 */
#include "platform/physics/BoxCollider.h"

#include <glm/common.hpp>

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {

Collider::Shape BoxCollider::BuildShape(const glm::vec4& fields, const glm::vec3& scale) const {
    const glm::vec3 sized(Checked(fields.x, "size.x", 0), Checked(fields.y, "size.y", 0), Checked(fields.z, "size.z", 0));
    Shape s;
    s.kind = Shape::Kind::Box;
    s.extent = 0.5f * glm::abs(sized * scale);
    return s;
}

TIDE_COMPONENT(BoxCollider)

}  // namespace tide
