/*
 * Builds a circle from the radius and the larger absolute scale, so radius 0.5 at scale (-3, 2)
 * gives 1.5.
 */
#include "platform/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {

Collider2D::Shape CircleCollider2D::BuildShape(const glm::vec4& fields, const glm::vec2& scale) const {
    Shape s;
    s.kind = Shape::Kind::Circle;
    s.extent.x = Checked(fields.x, "radius", 0) * std::max(std::fabs(scale.x), std::fabs(scale.y));
    return s;
}

TIDE_COMPONENT(CircleCollider2D)

}  // namespace tide
