/*
 * Checks a target's sides before its depth, so only the first problem found is reported; a depth
 * of 0 bits passes.
 */
#include "platform/render/RenderTexture.h"

#include <fmt/format.h>

namespace tide {

std::string RenderTexture::Problem() const {
    if (width_ < 1 || height_ < 1 || width_ > kMaxSide || height_ > kMaxSide)
        return fmt::format("a render target of {} x {} pixels; sides of 1 to {} are made", width_, height_, kMaxSide);
    if (depth_ < 0 || depth_ > 24) return fmt::format("a {}-bit depth buffer; up to 24 bits are made", depth_);
    return {};
}

}  // namespace tide
