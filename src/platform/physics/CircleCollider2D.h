#pragma once
// A 2D circle. It stays round: the radius scales with the larger of the object's x and y scales.

#include "platform/physics/Collider2D.h"

namespace tide {

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;

    template <class B>
    static void Describe(B& b) {
        Collider2D::Describe(b);
        b.Field("radius", &CircleCollider2D::radius);
    }

protected:
    glm::vec4 ShapeFields() const override { return {radius, 0, 0, 0}; }
    Shape BuildShape(const glm::vec4& fields, const glm::vec2& scale) const override;
};

}  // namespace tide
