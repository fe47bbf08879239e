#pragma once
// A view volume as six planes facing inward, and the box test that decides what a camera sees.
// Camera space: the camera at the origin looking along +z, x right, y up (the world's axes).

#include <array>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/render/Bounds.h"

namespace tide {

struct Plane {
    glm::vec3 normal{0, 0, 1};
    float d = 0;  // inside where dot(normal, p) + d >= 0
    float Distance(const glm::vec3& p) const;
};

struct Frustum {
    std::array<Plane, 6> planes;  // left, right, bottom, top, near, far

    // Vertical field of view in degrees; aspect is width / height.
    // `shift` raises the picture's centre above the camera's axis, in units of the tangent (a lens
    // shift: the window is [shift - tan(fov / 2), shift + tan(fov / 2)] at depth 1).
    static Frustum Perspective(const glm::vec3& position, const glm::quat& rotation, float fovDegrees, float aspect,
                               float nearClip, float farClip, float shift = 0);
    // halfHeight is the orthographic size.
    static Frustum Orthographic(const glm::vec3& position, const glm::quat& rotation, float halfHeight, float aspect,
                                float nearClip, float farClip);

    bool Contains(const glm::vec3& point) const;
    // False only for a box wholly outside one of the planes: cheap, and never misses a box in view.
    bool Intersects(const Bounds& box) const;
};

// A frustum's planes laid out plane by plane in each coordinate, for testing many boxes against one
// view: the same answers as Frustum::Intersects, the planes taken four at a time.
class FrustumCuller {
public:
    FrustumCuller() = default;
    explicit FrustumCuller(const Frustum& frustum);
    bool Intersects(const Bounds& box) const {
        const float sx = std::fabs(box.size.x), sy = std::fabs(box.size.y), sz = std::fabs(box.size.z);
        const float cx = box.center.x, cy = box.center.y, cz = box.center.z;
        // A plain loop over the lanes, so that the compiler does them side by side.
        int outside = 0;
        for (int i = 0; i < kLanes; ++i) {
            const float reach = hx_[i] * sx + hy_[i] * sy + hz_[i] * sz;
            outside |= nx_[i] * cx + ny_[i] * cy + nz_[i] * cz + reach + d_[i] < 0;
        }
        return !outside;
    }

private:
    static constexpr int kLanes = 8;  // six planes and two that every box is inside
    alignas(16) float nx_[kLanes]{}, ny_[kLanes]{}, nz_[kLanes]{};
    // Half the normals' absolute values: times the box's size, the extents' reach along the normal.
    alignas(16) float hx_[kLanes]{}, hy_[kLanes]{}, hz_[kLanes]{};
    alignas(16) float d_[kLanes]{};
};

}  // namespace tide
