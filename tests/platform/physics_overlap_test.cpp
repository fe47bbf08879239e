// The trigger overlap test on its own: boxes on their separating axes, spheres by distance.
#include <gtest/gtest.h>

#include "platform/physics/Overlap.h"

namespace tide {
namespace {

btTransform At(float x, float y, float z, float degreesAboutZ = 0, float degreesAboutX = 0) {
    btQuaternion q;
    q.setEulerZYX(btRadians(degreesAboutZ), 0, btRadians(degreesAboutX));
    return btTransform(q, btVector3(x, y, z));
}

TEST(OverlapTest, ShapesAgainstEachOther) {
    const OverlapShape unitBox{OverlapShape::Kind::Box, {0.5f, 0.5f, 0.5f}};
    const OverlapShape ball{OverlapShape::Kind::Sphere, {0.5f, 0, 0}};
    const OverlapShape longBox{OverlapShape::Kind::Box, {4, 0.5f, 0.5f}};
    const OverlapShape smallBox{OverlapShape::Kind::Box, {0.1f, 0.1f, 0.1f}};
    struct Case {
        const char* what;
        OverlapShape a;
        btTransform poseA;
        OverlapShape b;
        btTransform poseB;
        bool overlap;
    };
    const Case cases[] = {
        {"boxes apart", unitBox, At(0, 0, 0), unitBox, At(1.01f, 0, 0), false},
        {"boxes sharing a face touch", unitBox, At(0, 0, 0), unitBox, At(1, 0, 0), true},
        {"boxes overlapping", unitBox, At(0, 0, 0), unitBox, At(0.6f, 0.6f, 0.6f), true},
        // A box turned 45 degrees reaches 0.707 along x: its corner is in at 1.2, out at 1.25.
        {"turned box, corner in", unitBox, At(0, 0, 0), unitBox, At(1.2f, 0, 0, 45), true},
        {"turned box, corner out", unitBox, At(0, 0, 0), unitBox, At(1.25f, 0, 0, 45), false},
        // One box turned about z, one above it turned about x: their ridges cross at right angles, and
        // only the axis across both ridges (y) can part them; each reaches 0.707 along it.
        {"ridge on ridge, apart", unitBox, At(0, 0, 0, 45, 0), unitBox, At(0, 1.43f, 0, 0, 45), false},
        {"ridge on ridge, crossing", unitBox, At(0, 0, 0, 45, 0), unitBox, At(0, 1.40f, 0, 0, 45), true},
        {"balls apart", ball, At(0, 0, 0), ball, At(1.01f, 0, 0), false},
        {"balls touching", ball, At(0, 0, 0), ball, At(1, 0, 0), true},
        // Diagonal from a box corner: inside the corner's bounding cube, but farther than the radius.
        {"ball by a box corner, apart", unitBox, At(0, 0, 0), ball, At(0.85f, 0.85f, 0.85f), false},
        {"ball by a box corner, in", unitBox, At(0, 0, 0), ball, At(0.75f, 0.75f, 0.75f), true},
        {"ball on a box face", ball, At(0, 0.99f, 0), unitBox, At(0, 0, 0), true},
        // A long box: what lies inside it far from its centre, and what lies within reach of its centre
        // but off its side.
        {"small box in a long box's far end", longBox, At(0, 0, 0, 30), smallBox, At(3.4f, 2.0f, 0), true},
        {"small box off a long box's side", longBox, At(0, 0, 0, 30), smallBox, At(0, 1.5f, 0), false},
        {"small box over a long box's edge", longBox, At(0, 0, 0), smallBox, At(1, 0.55f, 0, 45), true},
        {"ball in a long box's far end", longBox, At(0, 0, 0), ball, At(3.6f, 0, 0), true},
        {"ball off a long box's side", longBox, At(0, 0, 0), ball, At(0, 1.01f, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShapesOverlap(c.a, c.poseA, c.b, c.poseB), c.overlap) << c.what;
        EXPECT_EQ(ShapesOverlap(c.b, c.poseB, c.a, c.poseA), c.overlap) << c.what << " (the other way round)";
    }
}

}  // namespace
}  // namespace tide
