#pragma once
// Where content sits inside a rectangle: text in a label, a run of cells in a layout group.

#include <glm/vec2.hpp>

#include "platform/reflect/Enum.h"

namespace tide {

enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
TIDE_ENUM(Alignment, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter,
          LowerRight)

// The alignment as a fraction of the free space on each axis, in canvas terms (y up): left and lower
// are 0, centre and middle 0.5, right and upper 1.
inline glm::vec2 AlignmentFraction(Alignment a) {
    const int i = static_cast<int>(a);
    return {0.5f * static_cast<float>(i % 3), 1.0f - 0.5f * static_cast<float>(i / 3)};
}

}  // namespace tide
