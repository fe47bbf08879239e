/*
 * Builds, grows, tests and transforms axis-aligned boxes kept as centre and size. Growing goes
 * through the min and max corners and back by FromMinMax, while the overlap test and the
 * transforms work from centre and extents. The two pose overloads share ByPose, which does the
 * matrix overload's sum without a glm::mat4.
 */
#include "platform/render/Bounds.h"

#include <cmath>
#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Transform.h"

namespace tide {
namespace {

// Centre: position + R (S c). Extents: |R| (|S| e), the rotated box's reach along each world axis.
// R is the rotation's matrix (column j is the rotated axis j), written out as mat3_cast has it.
inline Bounds ByPose(const Bounds& b, const glm::vec3& position, const glm::quat& q, const glm::vec3& scale) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // rij is column i, row j. The formulas hold only for a unit q, which is not normalised here.
    const float r00 = 1 - 2 * (yy + zz), r01 = 2 * (xy + wz), r02 = 2 * (xz - wy);
    const float r10 = 2 * (xy - wz), r11 = 1 - 2 * (xx + zz), r12 = 2 * (yz + wx);
    const float r20 = 2 * (xz + wy), r21 = 2 * (yz - wx), r22 = 1 - 2 * (xx + yy);
    const float cx = scale.x * b.center.x, cy = scale.y * b.center.y, cz = scale.z * b.center.z;
    const glm::vec3 c(position.x + (r00 * cx + r10 * cy + r20 * cz), position.y + (r01 * cx + r11 * cy + r21 * cz),
                      position.z + (r02 * cx + r12 * cy + r22 * cz));
    // Full sizes, not halves, so the sums below give a full size: a (4, 1, 1) box turned 90
    // degrees about y becomes (1, 1, 4).
    const float ex = std::fabs(scale.x * b.size.x), ey = std::fabs(scale.y * b.size.y);
    const float ez = std::fabs(scale.z * b.size.z);
    const glm::vec3 full(std::fabs(r00) * ex + std::fabs(r10) * ey + std::fabs(r20) * ez,
                         std::fabs(r01) * ex + std::fabs(r11) * ey + std::fabs(r21) * ez,
                         std::fabs(r02) * ex + std::fabs(r12) * ey + std::fabs(r22) * ez);
    return {c, full};
}

}  // namespace

Bounds Bounds::FromMinMax(const glm::vec3& lo, const glm::vec3& hi) { return {(lo + hi) * 0.5f, hi - lo}; }

// A default Bounds is a point at the origin, not an empty box, so growing one keeps the origin
// inside.
void Bounds::Encapsulate(const glm::vec3& point) { *this = FromMinMax(glm::min(min(), point), glm::max(max(), point)); }

void Bounds::Encapsulate(const Bounds& box) {
    *this = FromMinMax(glm::min(min(), box.min()), glm::max(max(), box.max()));
}

bool Bounds::Contains(const glm::vec3& p) const {
    const glm::vec3 lo = min(), hi = max();
    // Points on a face count as inside.
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& box) const {
    const glm::vec3 d = glm::abs(center - box.center);
    const glm::vec3 e = extents() + box.extents();
    // Touching counts too: centres 3 apart on x with sizes 2 and 4 pass as 3 <= 1 + 2.
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

Bounds Bounds::Transformed(const glm::mat4& m) const {
    // Centre moves with the matrix; the extents are summed over the absolute axes.
    const glm::vec3 c = glm::vec3(m * glm::vec4(center, 1));
    const glm::vec3 e = extents();
    glm::vec3 half(0);
    // Absolute values keep one axis's reach from cancelling another's; column 3, the translation,
    // moves only the centre.
    for (int i = 0; i < 3; ++i) half += glm::abs(glm::vec3(m[i])) * e[i];
    return {c, half * 2.0f};
}

Bounds Bounds::Transformed(const glm::vec3& position, const glm::quat& q, const glm::vec3& scale) const {
    return ByPose(*this, position, q, scale);
}

Bounds Bounds::Transformed(const Transform& t) const {
    return ByPose(*this, t.position(), t.rotation(), t.lossyScale());
}

}  // namespace tide
