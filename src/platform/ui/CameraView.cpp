/*
 * Converts between screen pixels and world points for a perspective camera. Both directions start
 * with HalfExtent, which rejects unusable camera values and gives half the view's size at depth 1.
 * They then pass through coordinates from -1 to 1 with y up, and through camera space, where z is
 * the depth.
 */
#include "platform/ui/CameraView.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/scene/Object.h"

namespace tide {

namespace {

// Half the view's width and height at depth 1.
glm::vec2 HalfExtent(const CameraView& c) {
    // The ranges are tested as negated conditions so that NaN fails them too.
    if (!(c.verticalFieldOfView > 0.0f && c.verticalFieldOfView < 180.0f))
        throw ContentError(
            fmt::format("camera view: verticalFieldOfView {} is outside (0, 180) degrees", c.verticalFieldOfView));
    if (!(c.screenSize.x >= 1.0f && c.screenSize.y >= 1.0f && std::isfinite(c.screenSize.x) &&
          std::isfinite(c.screenSize.y)))
        throw ContentError(
            fmt::format("camera view: screenSize [{}, {}] is smaller than one pixel", c.screenSize.x, c.screenSize.y));
    if (!(c.nearClip > 0.0f && c.nearClip <= c.farClip))
        throw ContentError(
            fmt::format("camera view: clip planes near {} far {} need 0 < near <= far", c.nearClip, c.farClip));
    // For 60 degrees on 1080 x 1920 this is tan 30 = 0.577, and the half width is 0.577 * 1080 /
    // 1920 = 0.325.
    const float halfHeight = std::tan(glm::radians(c.verticalFieldOfView) * 0.5f);
    return {halfHeight * c.screenSize.x / c.screenSize.y, halfHeight};
}

}  // namespace

glm::vec3 ScreenToWorldPoint(const CameraView& camera, glm::vec2 screenPoint, float depth) {
    const glm::vec2 half = HalfExtent(camera);
    // std::clamp would let NaN through, since its comparisons are all false.
    const float d = std::clamp(std::isnan(depth) ? camera.nearClip : depth, camera.nearClip, camera.farClip);
    const glm::vec2 ndc{2.0f * screenPoint.x / camera.screenSize.x - 1.0f,
                        1.0f - 2.0f * screenPoint.y / camera.screenSize.y};
    // The shift is already a tangent, so it is scaled by depth but not by half.y.
    const glm::vec3 local{ndc.x * half.x * d, (ndc.y * half.y + camera.verticalShift) * d, d};
    return camera.position + camera.rotation * local;
}

glm::vec3 WorldToScreenPoint(const CameraView& camera, const glm::vec3& world) {
    const glm::vec2 half = HalfExtent(camera);
    const glm::vec3 local = glm::inverse(camera.rotation) * (world - camera.position);
    // A point level with the camera has no projection; the screen centre avoids dividing by zero.
    if (local.z == 0.0f) return {camera.screenSize * 0.5f, 0.0f};
    const glm::vec2 ndc{local.x / (local.z * half.x), (local.y / local.z - camera.verticalShift) / half.y};
    return {(ndc.x + 1.0f) * 0.5f * camera.screenSize.x, (1.0f - ndc.y) * 0.5f * camera.screenSize.y, local.z};
}

}  // namespace tide
