#include "platform/render/WorldLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {

bool WorldLabel::GetWorldBounds(Bounds& out) const {
    if (text.empty() || !(height > 0) || !std::isfinite(height)) return false;
    // A character is at most about a line's height wide; the pill adds half a line each side.
    const float half = height * (0.5f * static_cast<float>(text.size()) + 0.5f);
    out = {anchor(), glm::vec3(2 * half)};
    return true;
}

glm::vec3 WorldLabel::anchor() const { return transform().position() + offset; }

float WorldLabel::Opacity(float distance) const {
    if (!(maxDistance > 0)) return 1;
    return std::clamp((maxDistance - distance) / (0.2f * maxDistance), 0.0f, 1.0f);
}

bool WorldLabel::pointing() const {
    const SceneObject* p = pointer.get();
    return p && p->activeInHierarchy();
}

TIDE_COMPONENT(WorldLabel)

}  // namespace tide
