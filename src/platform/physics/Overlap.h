#pragma once
// Whether two convex shapes overlap, touching included: what a trigger contact needs, without the
// contact points a solver would. Boxes are tested on the separating axes, spheres by distance.

#include <btBulletCollisionCommon.h>

namespace tide {

struct OverlapShape {
    enum class Kind { Box, Sphere } kind;
    btVector3 halfExtents;  // a box's; a sphere's radius in x
};

bool ShapesOverlap(const OverlapShape& a, const btTransform& poseA, const OverlapShape& b, const btTransform& poseB);

}  // namespace tide
