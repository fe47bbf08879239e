#pragma once
// Collide-and-slide for an upright capsule, written on sweeps of the capsule through a Space (Bullet's
// convex sweep tests in the engine). One move is three passes:
//
//   1. up: the rising part of the motion plus, when the capsule stood on ground and moves sideways,
//      the step offset (so it can walk onto steps up to that height);
//   2. sideways: sweep, stop `skinWidth` short of what it hits, keep that surface's plane, clip the
//      rest of the motion against every plane met so far (two planes: along their crease; three:
//      stop), at most a few times; surfaces steeper than the slope limit, and ceilings, count as
//      upright walls here so the capsule never climbs them;
//   3. down: the falling part of the motion plus the step offset taken in pass 1, probing `skinWidth`
//      further so that ground the capsule rests on is touched; it stops on walkable ground and slides
//      down steeper surfaces.
//
// A step that would end on ground steeper than the slope limit (judged by the face under the contact,
// so that the edge of a step does not count as steep) is taken back and the move is made again
// without it. Before the passes the capsule is pushed out of anything it overlaps (something
// moved into it). Contacts within `skinWidth` count as touching; flags: Below for a surface met by
// the lower cap (normal pointing up), Above for the upper cap, Sides otherwise.

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

class btCollisionObject;

namespace tide {

enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr bool Has(CollisionFlags flags, CollisionFlags bit) { return (flags & bit) != CollisionFlags::None; }

class CapsuleMover {
public:
    struct Settings {
        float slopeLimit = 45;  // degrees from level ground
        float stepOffset = 0.3f;
        float skinWidth = 0.02f;
    };
    struct Contact {
        glm::vec3 point{0};
        glm::vec3 normal{0};  // unit, facing the capsule
        const btCollisionObject* object = nullptr;
    };
    // What the capsule moves through; only solid things, never the capsule itself.
    class Space {
    public:
        // The nearest surface the capsule, centred at `from`, moves into on its way to `to`.
        virtual bool Sweep(const glm::vec3& from, const glm::vec3& to, Contact& hit, float& distance) = 0;
        // The way out (direction times depth) of the deepest overlap of the capsule centred at `at`.
        virtual bool Overlap(const glm::vec3& at, glm::vec3& pushOut) = 0;
        // The first surface a ray from `from` to `to` meets (rays that start inside something pass it).
        virtual bool Ray(const glm::vec3& from, const glm::vec3& to, Contact& hit) = 0;

    protected:
        ~Space() = default;
    };
    struct Result {
        glm::vec3 position{0};
        CollisionFlags flags = CollisionFlags::None;
    };

    // Moves a capsule centred at `position` by `motion`. `grounded`: the previous move ended on
    // ground (steps are taken only then). Surfaces touched go to `contacts`, in the order met.
    static Result Move(Space& space, const Settings& settings, const glm::vec3& position, const glm::vec3& motion,
                       bool grounded, std::vector<Contact>& contacts);
};

}  // namespace tide
