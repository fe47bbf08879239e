#pragma once
// A box collider: `size` along the object's local axes, scaled with the object.

#include "platform/physics/Collider.h"

namespace tide {

class BoxCollider : public Collider {
public:
    using StateIsFields = BoxCollider;  // besides the physics state ResetForReuse puts back
    ShapeField<glm::vec3> size{this, glm::vec3(1)};

    template <class B>
    static void Describe(B& b) {
        Collider::Describe(b);
        b.Field("size", &BoxCollider::size);
    }

protected:
    glm::vec4 ShapeFields() const override { return {size.get(), 0}; }
    Shape BuildShape(const glm::vec4& fields, const glm::vec3& scale) const override;
};

}  // namespace tide
