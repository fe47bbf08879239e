#include "platform/scene/Rotation.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace tide {
namespace {

glm::quat Axis(float degrees, const glm::vec3& axis) { return glm::angleAxis(glm::radians(degrees), axis); }

float Wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    if (w >= 360.0f) w -= 360.0f;
    return w;
}

}  // namespace

glm::quat QuatFromEuler(const glm::vec3& d) {
    return Axis(d.y, {0, 1, 0}) * Axis(d.x, {1, 0, 0}) * Axis(d.z, {0, 0, 1});
}

glm::vec3 EulerFromQuat(const glm::quat& qIn) {
    const glm::quat q = glm::normalize(qIn);
    // Rotation matrix of Ry*Rx*Rz: m[2][1] (row 1 of column 2 in glm's column-major terms) = -sin(x).
    const glm::mat3 m = glm::mat3_cast(q);
    // With R = Ry Rx Rz: R[1][2] (row 1, col 2) = -sin x ; glm m[col][row].
    const float sx = -m[2][1];
    float x, y, z;
    if (std::fabs(sx) < 0.99999f) {
        x = std::asin(glm::clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold z into y.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::quat LookRotation(const glm::vec3& forwardIn, const glm::vec3& upIn) {
    const float len = glm::length(forwardIn);
    if (len < 1e-7f || !std::isfinite(len)) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = forwardIn / len;
    glm::vec3 r = glm::cross(upIn, f);
    if (glm::length(r) < 1e-6f) {
        // Looking along up: any right at right angles will do; take one near world x.
        const glm::vec3 alt = std::fabs(f.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
        r = alt - f * glm::dot(alt, f);
    }
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;  // local +x
    m[1] = u;  // local +y
    m[2] = f;  // local +z
    return glm::normalize(glm::quat_cast(m));
}

glm::quat Nlerp(const glm::quat& a, const glm::quat& bIn, float t) {
    glm::quat b = bIn;
    if (glm::dot(a, b) < 0) b = -b;
    const glm::quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    const float l = glm::length(q);
    return l > 1e-9f ? q / l : glm::quat(1, 0, 0, 0);
}

float AngleBetween(const glm::quat& a, const glm::quat& b) {
    const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return glm::degrees(2.0f * std::acos(glm::clamp(d, 0.0f, 1.0f)));
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    const float angle = AngleBetween(from, to);
    if (angle <= 0) return to;
    const float step = std::max(maxDegrees, 0.0f);
    if (step >= angle) return to;
    // Slerp takes the short way round, as AngleBetween measures it.
    return glm::normalize(glm::slerp(from, glm::dot(from, to) < 0 ? -to : to, step / angle));
}

}  // namespace tide
