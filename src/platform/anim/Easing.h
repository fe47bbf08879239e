#pragma once
// Easing curves: progress t in [0, 1] to an eased fraction, 0 at 0 and 1 at 1. Back curves overshoot
// past 1 by an amount the overshoot sets (1.70158 gives the usual 10 %). Outside [0, 1] each curve
// follows its formula; the tween runner only asks inside.

#include "platform/reflect/Enum.h"

namespace tide {

enum class Ease { Linear, InOutSine, InOutQuad, OutQuad, OutBack };
TIDE_ENUM(Ease, Linear, InOutSine, InOutQuad, OutQuad, OutBack)

// What a tween uses when it is not told otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr float kDefaultOvershoot = 1.70158f;

float EaseValue(Ease ease, float t, float overshoot = kDefaultOvershoot);

// The smooth step between 0 and 1 (level at both ends), for t in [0, 1]: glides and blends by depth.
inline float SmoothStep(float t) { return t * t * (3 - 2 * t); }

}  // namespace tide
