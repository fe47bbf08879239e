#include "platform/physics/Overlap.h"

#include <algorithm>
#include <cmath>

namespace tide {
namespace {

// Most pairs a step tests are far apart or well inside each other. Spheres around both shapes that
// miss by more than this share of their radii, or a centre inside the other shape, decide at once;
// the margin keeps the exact tests below the only judges of a pair near touching.
constexpr btScalar kClearly = 1e-3f;

bool ClearlyApart(const btVector3& d, btScalar reach) {
    const btScalar r = reach * (1 + kClearly);
    return d.length2() > r * r;
}

// Boxes meet unless one of the 15 axes (3 faces each, 9 edge pairs) separates them. Axes from
// parallel edges are near zero and say nothing; a small term keeps them from deciding.
bool BoxesOverlap(const btVector3& ea, const btTransform& ta, const btVector3& eb, const btTransform& tb) {
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    if (ClearlyApart(d, ea.length() + eb.length())) return false;
    const btMatrix3x3& A = ta.getBasis();
    const btMatrix3x3& B = tb.getBasis();
    // The centre offset in A's frame: B's centre inside A settles it, or A's inside B.
    btScalar t[3];
    for (int i = 0; i < 3; ++i) t[i] = A.getColumn(i).dot(d);
    if (std::fabs(t[0]) <= ea.x() && std::fabs(t[1]) <= ea.y() && std::fabs(t[2]) <= ea.z()) return true;
    if (std::fabs(B.getColumn(0).dot(d)) <= eb.x() && std::fabs(B.getColumn(1).dot(d)) <= eb.y() &&
        std::fabs(B.getColumn(2).dot(d)) <= eb.z())
        return true;
    // B's axes in A's frame.
    btScalar R[3][3], AbsR[3][3];
    constexpr btScalar kParallel = 1e-6f;
    for (int i = 0; i < 3; ++i) {
        const btVector3 ai = A.getColumn(i);
        for (int j = 0; j < 3; ++j) {
            R[i][j] = ai.dot(B.getColumn(j));
            AbsR[i][j] = std::fabs(R[i][j]) + kParallel;
        }
    }
    const btScalar a[3] = {ea.x(), ea.y(), ea.z()};
    const btScalar b[3] = {eb.x(), eb.y(), eb.z()};
    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > a[i] + b[0] * AbsR[i][0] + b[1] * AbsR[i][1] + b[2] * AbsR[i][2]) return false;
    for (int j = 0; j < 3; ++j) {
        const btScalar tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::fabs(tj) > b[j] + a[0] * AbsR[0][j] + a[1] * AbsR[1][j] + a[2] * AbsR[2][j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar ra = a[i1] * AbsR[i2][j] + a[i2] * AbsR[i1][j];
            const btScalar rb = b[j1] * AbsR[i][j2] + b[j2] * AbsR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

// Poses and extents are finite here (the world keeps no other), so plain min and max clamp as fmin and
// fmax would, without a library call each.
btScalar Clamp(btScalar v, btScalar e) { return std::max(-e, std::min(v, e)); }

bool SphereBoxOverlap(btScalar radius, const btVector3& centre, const btVector3& e, const btTransform& box) {
    if (ClearlyApart(centre - box.getOrigin(), radius + e.length())) return false;
    const btVector3 local = box.invXform(centre);
    const btVector3 nearest(Clamp(local.x(), e.x()), Clamp(local.y(), e.y()), Clamp(local.z(), e.z()));
    return (local - nearest).length2() <= radius * radius;
}

}  // namespace

bool ShapesOverlap(const OverlapShape& a, const btTransform& poseA, const OverlapShape& b, const btTransform& poseB) {
    using Kind = OverlapShape::Kind;
    if (a.kind == Kind::Box && b.kind == Kind::Box) return BoxesOverlap(a.halfExtents, poseA, b.halfExtents, poseB);
    if (a.kind == Kind::Sphere && b.kind == Kind::Sphere) {
        const btScalar r = a.halfExtents.x() + b.halfExtents.x();
        return (poseA.getOrigin() - poseB.getOrigin()).length2() <= r * r;
    }
    if (a.kind == Kind::Sphere) return SphereBoxOverlap(a.halfExtents.x(), poseA.getOrigin(), b.halfExtents, poseB);
    return SphereBoxOverlap(b.halfExtents.x(), poseB.getOrigin(), a.halfExtents, poseA);
}

}  // namespace tide
