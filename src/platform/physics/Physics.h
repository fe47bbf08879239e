#pragma once
// Queries on the running engine's 3D physics world, for game code:
//
//   RaycastHit hit;
//   if (Physics::Raycast(transform().position(), {0, -1, 0}, 2.0f, hit)) ... hit.collider, hit.point
//
// A ray starts at `origin` and runs along `direction` (any length but zero) for `maxDistance`, or
// without end when that is infinity. It reports the nearest solid collider it enters; colliders the
// ray starts inside are not hit, nor are trigger volumes unless the call asks for them.

#include <glm/vec3.hpp>

#include <limits>

namespace tide {

class Collider;
class SceneObject;
class Transform;

enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0};
    glm::vec3 normal{0};  // unit surface normal at the hit, facing the ray's origin
    float distance = 0;   // from the origin to the point

    // The hit collider's object and transform; the collider must be set.
    SceneObject& sceneObject() const;
    Transform& transform() const;
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                        QueryTriggers triggers = QueryTriggers::Ignore);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit) {
        return Raycast(origin, direction, kInfinity, hit);
    }
};

}  // namespace tide
