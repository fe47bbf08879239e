#pragma once
// A sphere collider. A sphere stays round: its radius scales with the largest of the object's scales.

#include "platform/physics/Collider.h"

namespace tide {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    template <class B>
    static void Describe(B& b) {
        Collider::Describe(b);
        b.Field("radius", &SphereCollider::radius);
    }

protected:
    glm::vec4 ShapeFields() const override { return {radius, 0, 0, 0}; }
    const void* ShapeFieldsEnd() const override { return &radius + 1; }
    Shape BuildShape(const glm::vec4& fields, const glm::vec3& scale) const override;
};

}  // namespace tide
