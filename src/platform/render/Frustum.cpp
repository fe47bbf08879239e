/*
 * Builds the six inward planes of a camera's view in camera space, carries them into the world,
 * and tests points and boxes against them. Both projections supply four side planes and share
 * Build, which adds near and far. FrustumCuller copies a finished frustum into per-coordinate
 * arrays, so it does not follow later changes to that frustum.
 */
#include "platform/render/Frustum.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace tide {
namespace {

// A plane given in camera space, carried to the world.
Plane ToWorld(const glm::vec3& position, const glm::quat& rotation, glm::vec3 normal, float d) {
    // Perspective side normals are not unit length. Dividing normal and d by the same length
    // leaves the plane where it is and makes Distance a true distance.
    const float len = glm::length(normal);
    normal /= len;
    d /= len;
    const glm::vec3 n = rotation * normal;
    // Moving the plane by the camera's position takes dot(n, position) off d. With the camera at z
    // = 10 looking along +z and near 1, d is -1 - 10 = -11, which is zero at z = 11.
    return {n, d - glm::dot(n, position)};
}

Frustum Build(const glm::vec3& position, const glm::quat& rotation, const glm::vec3 (&normals)[4], const float (&ds)[4],
              float nearClip, float farClip) {
    const glm::quat r = glm::normalize(rotation);
    Frustum f;
    for (int i = 0; i < 4; ++i) f.planes[static_cast<std::size_t>(i)] = ToWorld(position, r, normals[i], ds[i]);
    f.planes[4] = ToWorld(position, r, {0, 0, 1}, -nearClip);
    f.planes[5] = ToWorld(position, r, {0, 0, -1}, farClip);
    return f;
}

}  // namespace

float Plane::Distance(const glm::vec3& p) const { return glm::dot(normal, p) + d; }

Frustum Frustum::Perspective(const glm::vec3& position, const glm::quat& rotation, float fovDegrees, float aspect,
                             float nearClip, float farClip, float shift) {
    // With 90 degrees, aspect 2 and no shift, ty is 1 and tx is 2: at depth 1 the view reaches 1
    // up and down and 2 to each side.
    const float ty = std::tan(glm::radians(fovDegrees) * 0.5f);
    const float tx = ty * aspect;
    // x <= z tx, x >= -z tx, y >= z (shift - ty), y <= z (shift + ty), each through the camera.
    const glm::vec3 normals[4] = {{1, 0, tx}, {-1, 0, tx}, {0, 1, ty - shift}, {0, -1, ty + shift}};
    const float ds[4] = {0, 0, 0, 0};
    return Build(position, rotation, normals, ds, nearClip, farClip);
}

Frustum Frustum::Orthographic(const glm::vec3& position, const glm::quat& rotation, float halfHeight, float aspect,
                              float nearClip, float farClip) {
    const float hx = halfHeight * aspect;
    const glm::vec3 normals[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const float ds[4] = {hx, hx, halfHeight, halfHeight};
    return Build(position, rotation, normals, ds, nearClip, farClip);
}

bool Frustum::Contains(const glm::vec3& point) const {
    // A point exactly on a plane gives 0 and counts as inside.
    for (const Plane& p : planes)
        if (p.Distance(point) < 0) return false;
    return true;
}

bool Frustum::Intersects(const Bounds& box) const {
    const glm::vec3 e = box.extents();
    const glm::vec3& c = box.center;
    for (const Plane& p : planes) {
        // Distance of the box corner furthest along the normal: the centre's, plus the extents
        // projected on the normal's absolute value. FrustumCuller sums in the same order.
        const glm::vec3& n = p.normal;
        const float reach = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
        if (n.x * c.x + n.y * c.y + n.z * c.z + reach + p.d < 0) return false;
    }
    return true;
}

FrustumCuller::FrustumCuller(const Frustum& frustum) {
    // Fills six of the eight lanes; the last two keep their zeros, so their sum is never below 0
    // and they reject no box.
    for (std::size_t i = 0; i < frustum.planes.size(); ++i) {
        const Plane& p = frustum.planes[i];
        nx_[i] = p.normal.x, ny_[i] = p.normal.y, nz_[i] = p.normal.z;
        hx_[i] = std::fabs(p.normal.x) * 0.5f, hy_[i] = std::fabs(p.normal.y) * 0.5f;
        hz_[i] = std::fabs(p.normal.z) * 0.5f;
        d_[i] = p.d;
    }
}

}  // namespace tide
