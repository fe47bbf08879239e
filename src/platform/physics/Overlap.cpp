#include "platform/physics/Overlap.h"

#include <algorithm>
#include <cmath>

namespace tide {

void PlacedShape::Place(const btTransform& pose) {
    const btMatrix3x3& m = pose.getBasis();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) axis[i][j] = m[j][i];
    for (int i = 0; i < 3; ++i) origin[i] = pose.getOrigin()[i];
}

void PlacedShape::SetExtent(const btVector3& halfExtents) {
    for (int i = 0; i < 3; ++i) extent[i] = halfExtents[i];
}

PlacedShape Placed(const OverlapShape& s, const btTransform& pose) {
    PlacedShape p;
    p.kind = s.kind == OverlapShape::Kind::Box ? PlacedShape::Kind::Box : PlacedShape::Kind::Sphere;
    p.Place(pose);
    p.SetExtent(s.halfExtents);
    return p;
}

namespace {

// Sums in the order Bullet's vectors take them, so that a pair decides as it did through them.
float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Length(const float* v) { return std::sqrt(Dot(v, v)); }

// Most pairs a step tests are far apart or well inside each other. Spheres around both shapes that
// miss by more than this share of their radii, or a centre inside the other shape, decide at once;
// the margin keeps the exact tests below the only judges of a pair near touching.
constexpr float kClearly = 1e-3f;

bool ClearlyApart(const float* d, float reach) {
    const float r = reach * (1 + kClearly);
    return Dot(d, d) > r * r;
}

// Axes from parallel edges are near zero and say nothing; a small term keeps them from deciding.
constexpr float kParallel = 1e-6f;

// B's axes in A's frame, a row at a time: a face of A that parts the pair needs only its own row.
struct Rotation {
    float R[3][3];
    float AbsR[3][3];
    void Row(const PlacedShape& A, const PlacedShape& B, int i) {
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Dot(A.axis[i], B.axis[j]);
            AbsR[i][j] = std::fabs(R[i][j]) + kParallel;
        }
    }
};

// The axis across A's edge i and B's edge j.
template <int i, int j>
bool EdgeParts(const float* t, const float* a, const float* b, const Rotation& m) {
    constexpr int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
    const float ra = a[i1] * m.AbsR[i2][j] + a[i2] * m.AbsR[i1][j];
    const float rb = b[j1] * m.AbsR[i][j2] + b[j2] * m.AbsR[i][j1];
    return std::fabs(t[i2] * m.R[i1][j] - t[i1] * m.R[i2][j]) > ra + rb;
}

// Boxes meet unless one of the 15 axes (3 faces each, 9 edge pairs) separates them; the faces, which
// part most pairs that do not meet, come first.
bool BoxesOverlap(const PlacedShape& A, const PlacedShape& B) {
    const float d[3] = {B.origin[0] - A.origin[0], B.origin[1] - A.origin[1], B.origin[2] - A.origin[2]};
    if (ClearlyApart(d, Length(A.extent) + Length(B.extent))) return false;
    const float* a = A.extent;
    const float* b = B.extent;
    // The centre offset in A's frame: B's centre inside A settles it, or A's inside B.
    const float t[3] = {Dot(A.axis[0], d), Dot(A.axis[1], d), Dot(A.axis[2], d)};
    if (std::fabs(t[0]) <= a[0] && std::fabs(t[1]) <= a[1] && std::fabs(t[2]) <= a[2]) return true;
    if (std::fabs(Dot(B.axis[0], d)) <= b[0] && std::fabs(Dot(B.axis[1], d)) <= b[1] &&
        std::fabs(Dot(B.axis[2], d)) <= b[2])
        return true;
    Rotation m;
    for (int i = 0; i < 3; ++i) {
        m.Row(A, B, i);
        if (std::fabs(t[i]) > a[i] + b[0] * m.AbsR[i][0] + b[1] * m.AbsR[i][1] + b[2] * m.AbsR[i][2]) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float tj = t[0] * m.R[0][j] + t[1] * m.R[1][j] + t[2] * m.R[2][j];
        if (std::fabs(tj) > b[j] + a[0] * m.AbsR[0][j] + a[1] * m.AbsR[1][j] + a[2] * m.AbsR[2][j]) return false;
    }
    return !(EdgeParts<0, 0>(t, a, b, m) || EdgeParts<0, 1>(t, a, b, m) || EdgeParts<0, 2>(t, a, b, m) ||
             EdgeParts<1, 0>(t, a, b, m) || EdgeParts<1, 1>(t, a, b, m) || EdgeParts<1, 2>(t, a, b, m) ||
             EdgeParts<2, 0>(t, a, b, m) || EdgeParts<2, 1>(t, a, b, m) || EdgeParts<2, 2>(t, a, b, m));
}

// Poses and extents are finite here (the world keeps no other), so plain min and max clamp as fmin and
// fmax would, without a library call each.
float Clamp(float v, float e) { return std::max(-e, std::min(v, e)); }

// The sphere's centre in the box's frame, against the nearest point of the box.
bool SphereBoxOverlap(float radius, const float* centre, const PlacedShape& box) {
    const float d[3] = {centre[0] - box.origin[0], centre[1] - box.origin[1], centre[2] - box.origin[2]};
    if (ClearlyApart(d, radius + Length(box.extent))) return false;
    const float* e = box.extent;
    const float local[3] = {Dot(box.axis[0], d), Dot(box.axis[1], d), Dot(box.axis[2], d)};
    const float off[3] = {local[0] - Clamp(local[0], e[0]), local[1] - Clamp(local[1], e[1]),
                          local[2] - Clamp(local[2], e[2])};
    return Dot(off, off) <= radius * radius;
}

}  // namespace

bool ShapesOverlap(const PlacedShape& a, const PlacedShape& b) {
    using Kind = PlacedShape::Kind;
    if (a.kind == Kind::Box) {
        if (b.kind == Kind::Box) return BoxesOverlap(a, b);
        return b.kind == Kind::Sphere && SphereBoxOverlap(b.extent[0], b.origin, a);
    }
    if (a.kind != Kind::Sphere) return false;
    if (b.kind == Kind::Box) return SphereBoxOverlap(a.extent[0], a.origin, b);
    if (b.kind != Kind::Sphere) return false;
    const float r = a.extent[0] + b.extent[0];
    const float d[3] = {a.origin[0] - b.origin[0], a.origin[1] - b.origin[1], a.origin[2] - b.origin[2]};
    return Dot(d, d) <= r * r;
}

}  // namespace tide
