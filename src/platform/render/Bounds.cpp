#include "platform/render/Bounds.h"

#include <cmath>
#include <glm/common.hpp>

namespace tide {

glm::vec3 Bounds::extents() const { return glm::abs(size) * 0.5f; }

Bounds Bounds::FromMinMax(const glm::vec3& lo, const glm::vec3& hi) { return {(lo + hi) * 0.5f, hi - lo}; }

void Bounds::Encapsulate(const glm::vec3& point) { *this = FromMinMax(glm::min(min(), point), glm::max(max(), point)); }

void Bounds::Encapsulate(const Bounds& box) {
    *this = FromMinMax(glm::min(min(), box.min()), glm::max(max(), box.max()));
}

bool Bounds::Contains(const glm::vec3& p) const {
    const glm::vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& box) const {
    const glm::vec3 d = glm::abs(center - box.center);
    const glm::vec3 e = extents() + box.extents();
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

Bounds Bounds::Transformed(const glm::mat4& m) const {
    // Centre moves with the matrix; the extents are summed over the absolute axes.
    const glm::vec3 c = glm::vec3(m * glm::vec4(center, 1));
    const glm::vec3 e = extents();
    glm::vec3 half(0);
    for (int i = 0; i < 3; ++i) half += glm::abs(glm::vec3(m[i])) * e[i];
    return {c, half * 2.0f};
}

}  // namespace tide
