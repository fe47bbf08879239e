#pragma once
// Rotations. World axes: x right, y up, z forward (a left-handed frame, as on screen).
// Euler angles are degrees and apply about the world axes in the order Z, then X, then Y:
//   q = Ry * Rx * Rz
// so yaw (y) is outermost, the order that keeps a character's heading separate from its tilt.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace tide {

glm::quat QuatFromEuler(const glm::vec3& degrees);
// Angles in [0, 360) for each axis, the inverse of QuatFromEuler (pitch in [-90, 90] mapped to [0, 360)).
glm::vec3 EulerFromQuat(const glm::quat& q);
// The rotation that turns +z to `forward` and keeps +y as close to `up` as it can.
// A zero forward gives the identity; a forward parallel to up picks a stable substitute up.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});
// Normalised linear interpolation, taking the short way round.
glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t);
// Angle between two rotations in degrees.
float AngleBetween(const glm::quat& a, const glm::quat& b);
// `from` turned towards `to` by at most maxDegrees (never past it, the short way round); a limit of 180
// always arrives.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);

}  // namespace tide
