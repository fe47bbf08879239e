#pragma once
// Whether two convex shapes overlap, touching included: what a trigger contact needs, without the
// contact points a solver would. Boxes are tested on the separating axes, spheres by distance.

#include <btBulletCollisionCommon.h>

#include "platform/physics/PlacedShape.h"

namespace tide {

// Two boxes or spheres as placed; false for any other kind.
bool ShapesOverlap(const PlacedShape& a, const PlacedShape& b);

struct OverlapShape {
    enum class Kind { Box, Sphere } kind;
    btVector3 halfExtents;  // a box's; a sphere's radius in x
};

// A shape at a pose, placed for the test above.
PlacedShape Placed(const OverlapShape& s, const btTransform& pose);

inline bool ShapesOverlap(const OverlapShape& a, const btTransform& poseA, const OverlapShape& b,
                          const btTransform& poseB) {
    return ShapesOverlap(Placed(a, poseA), Placed(b, poseB));
}

}  // namespace tide
