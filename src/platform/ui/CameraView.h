#pragma once
// What the UI needs to know of the camera that gives the view: enough to put a world point where a
// screen point is. The caller copies the values from the real camera. The camera looks along its
// local +z with +y up and +x to the right of the screen (world axes: x right, y up, z forward).

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace tide {

struct CameraView {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float verticalFieldOfView = 60.0f;  // degrees, the full angle
    float verticalShift = 0.0f;         // the picture's centre above the axis, in units of the tangent
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    glm::vec2 screenSize{1080.0f, 1920.0f};  // pixels; gives the aspect
};

// The world point seen at `screenPoint` (pixels, origin top-left, y down), `depth` along the camera's
// forward axis; depth is kept inside [nearClip, farClip] so the point is in view. Throws ContentError
// (logged by the engine around handlers) for a field of view outside (0, 180) degrees, a screen
// smaller than a pixel, or clip planes that are not 0 < near <= far.
glm::vec3 ScreenToWorldPoint(const CameraView& camera, glm::vec2 screenPoint, float depth);

// The inverse: x, y the screen point in pixels and z the depth along the forward axis (negative
// behind the camera, where x and y mean nothing). Same errors.
glm::vec3 WorldToScreenPoint(const CameraView& camera, const glm::vec3& world);

}  // namespace tide
