/*
 * Builds the 2D box as half extents; abs keeps a mirrored object's box positive, so size (1, 2) at
 * scale (-2, 1) gives (1, 1).
 */
#include "platform/physics/BoxCollider2D.h"

#include <glm/common.hpp>

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {

Collider2D::Shape BoxCollider2D::BuildShape(const glm::vec4& fields, const glm::vec2& scale) const {
    Shape s;
    s.kind = Shape::Kind::Box;
    s.extent = 0.5f * glm::abs(glm::vec2(Checked(fields.x, "size.x", 0), Checked(fields.y, "size.y", 0)) * scale);
    return s;
}

TIDE_COMPONENT(BoxCollider2D)

}  // namespace tide
