#pragma once
// A collider's shape as the pair test reads it: its kind, world pose and extent side by side, written
// when the world places the collider. Testing a pair then reads this and nothing else of either side
// (not the collider's other state, not Bullet's object), and the box's axes are ready for the test,
// which would otherwise take them apart from Bullet's rows for every pair.

#include <cstdint>

class btTransform;
class btVector3;

namespace tide {

// One cache line: a pair test reads both records whole, and a record across two lines costs two misses.
struct alignas(64) PlacedShape {
    enum class Kind : uint8_t { Box, Sphere, Other };  // Other: a capsule, left to Bullet
    // The world directions of the shape's own x, y and z; unturned to begin with, as Bullet's pose is.
    float axis[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float origin[3] = {};
    float extent[3] = {};  // a box's half extents; a sphere's radius in [0]
    Kind kind = Kind::Other;
    bool trigger = false;
    bool hears = false;  // its object heard trigger handlers at the world's last pass over it
    bool lone = false;   // the only collider of its object in the world

    void Place(const btTransform& pose);
    void SetExtent(const btVector3& halfExtents);
};
static_assert(sizeof(PlacedShape) == 64, "a placed record is one cache line");

}  // namespace tide
