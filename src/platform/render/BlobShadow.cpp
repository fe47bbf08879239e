/*
 * Works out how dark an object's ground disc is from the object's height.
 */
#include "platform/render/BlobShadow.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {

float BlobShadow::Strength(float height) const {
    const float above = height - groundHeight;
    if (!(above >= 0) || !(radius > 0)) return 0;
    // With fadeHeight 4, an object 1 above the ground gets 0.75 of the opacity; at 0 or less there
    // is no fading.
    const float fade = fadeHeight > 0 ? 1 - above / fadeHeight : 1;
    return std::clamp(opacity, 0.0f, 1.0f) * std::clamp(fade, 0.0f, 1.0f);
}

TIDE_COMPONENT(BlobShadow)

}  // namespace tide
