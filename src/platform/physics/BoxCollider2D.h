#pragma once
// A 2D box: `size` along the object's local x and y, scaled with the object.

#include "platform/physics/Collider2D.h"

namespace tide {

class BoxCollider2D : public Collider2D {
public:
    glm::vec2 size{1};

    template <class B>
    static void Describe(B& b) {
        Collider2D::Describe(b);
        b.Field("size", &BoxCollider2D::size);
    }

protected:
    glm::vec4 ShapeFields() const override { return {size, 0, 0}; }
    Shape BuildShape(const glm::vec4& fields, const glm::vec2& scale) const override;
};

}  // namespace tide
