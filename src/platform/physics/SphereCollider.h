#pragma once
// A sphere collider. A sphere stays round: its radius scales with the largest of the object's scales.

#include "platform/physics/Collider.h"

namespace tide {

class SphereCollider : public Collider {
public:
    using StateIsFields = SphereCollider;  // besides the physics state ResetForReuse puts back
    ShapeField<float> radius{this, 0.5f};

    template <class B>
    static void Describe(B& b) {
        Collider::Describe(b);
        b.Field("radius", &SphereCollider::radius);
    }

protected:
    glm::vec4 ShapeFields() const override { return {radius.get(), 0, 0, 0}; }
    Shape BuildShape(const glm::vec4& fields, const glm::vec3& scale) const override;
};

}  // namespace tide
