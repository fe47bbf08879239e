/*
 * Tries the scene's roots in order and returns null when none yields live settings, leaving the
 * fallback to the caller.
 */
#include "platform/render/RenderSettings.h"

#include "platform/scene/Scene.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {

const RenderSettings* RenderSettings::Find(const Scene& scene) {
    for (const Transform* r : scene.roots())
        if (auto* s = r->sceneObject().GetComponentInChildren<RenderSettings>(false); s && s->isLive()) return s;
    return nullptr;
}

TIDE_COMPONENT(RenderSettings)

}  // namespace tide
