/*
 * Multiplies colour by tint per channel, alpha included, changing neither.
 */
#include "platform/ui/Graphic.h"

namespace tide {

Color Graphic::DrawColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }

}  // namespace tide
