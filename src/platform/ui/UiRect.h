#pragma once
// An axis-aligned rectangle of the UI: min is the corner with the smaller coordinates on both axes.
// In canvas units that is the lower-left corner (y up); in screen pixels the top-left one (y down).

#include <glm/vec2.hpp>

namespace tide {

struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    // Edges included: a point on the border of two neighbouring cells hits both, and hit order decides.
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

}  // namespace tide
