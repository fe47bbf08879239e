#pragma once
// A capsule collider: `height` end to end (caps included) along `direction` (0 x, 1 y, 2 z of the
// object), `radius` across. The height scales with the object's scale along that axis, the radius with
// the larger of the other two; a height below twice the radius leaves a sphere.

#include "platform/physics/Collider.h"

namespace tide {

class CapsuleCollider : public Collider {
public:
    using StateIsFields = CapsuleCollider;  // besides the physics state ResetForReuse puts back
    ShapeField<float> radius{this, 0.5f};
    ShapeField<float> height{this, 2.0f};
    ShapeField<int> direction{this, 1};

    template <class B>
    static void Describe(B& b) {
        Collider::Describe(b);
        b.Field("radius", &CapsuleCollider::radius);
        b.Field("height", &CapsuleCollider::height);
        b.Field("direction", &CapsuleCollider::direction);
    }

protected:
    glm::vec4 ShapeFields() const override { return {radius.get(), height.get(), static_cast<float>(direction.get()), 0}; }
    Shape BuildShape(const glm::vec4& fields, const glm::vec3& scale) const override;
};

}  // namespace tide
