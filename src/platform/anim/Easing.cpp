#include "platform/anim/Easing.h"

#include <tweeny/easing.h>

namespace tide {

float EaseValue(Ease ease, float t, float overshoot) {
    using tweeny::easing;
    switch (ease) {
        case Ease::Linear:
            return easing::linear.run(t, 0.0f, 1.0f);
        case Ease::InOutSine:
            return easing::sinusoidalInOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuad:
            return easing::quadraticInOut.run(t, 0.0f, 1.0f);
        case Ease::OutQuad:
            return easing::quadraticOut.run(t, 0.0f, 1.0f);
        case Ease::OutBack: {
            // The library's back curve has a fixed overshoot; ours takes it as a parameter.
            const float u = t - 1;
            return u * u * ((overshoot + 1) * u + overshoot) + 1;
        }
    }
    return t;
}

}  // namespace tide
