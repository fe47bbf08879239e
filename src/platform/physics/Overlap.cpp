#include "platform/physics/Overlap.h"

#include <cmath>

namespace tide {
namespace {

// Boxes meet unless one of the 15 axes (3 faces each, 9 edge pairs) separates them. Axes from
// parallel edges are near zero and say nothing; a small term keeps them from deciding.
bool BoxesOverlap(const btVector3& ea, const btTransform& ta, const btVector3& eb, const btTransform& tb) {
    const btMatrix3x3& A = ta.getBasis();
    const btMatrix3x3& B = tb.getBasis();
    // B's axes in A's frame, and the centre offset in A's frame.
    btScalar R[3][3], AbsR[3][3];
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    btScalar t[3];
    constexpr btScalar kParallel = 1e-6f;
    for (int i = 0; i < 3; ++i) {
        const btVector3 ai = A.getColumn(i);
        t[i] = ai.dot(d);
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

bool SphereBoxOverlap(btScalar radius, const btVector3& centre, const btVector3& e, const btTransform& box) {
    const btVector3 local = box.invXform(centre);
    const btVector3 nearest(std::fmax(-e.x(), std::fmin(local.x(), e.x())), std::fmax(-e.y(), std::fmin(local.y(), e.y())),
                            std::fmax(-e.z(), std::fmin(local.z(), e.z())));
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
