/*
 * Poses a shared viewpoint each time it is enabled. The first part that is set and still inactive
 * decides the view; when there is none, the pose stays as it was.
 */
#include "progression/FrameNextPart.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void FrameNextPart::Awake() {
    // Taken before OnEnable first moves the transform, or the fallback would be another view's
    // pose.
    restPosition_ = transform().position();
    restRotation_ = transform().rotation();
}

void FrameNextPart::OnEnable() {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const tide::SceneObject* part = parts[i].get();
        if (!part || part->activeSelf()) continue;
        const tide::SceneObject* view = i < views.size() ? views[i].get() : nullptr;
        if (view)
            transform().SetPositionAndRotation(view->transform.position(), view->transform.rotation());
        else
            transform().SetPositionAndRotation(restPosition_, restRotation_);
        return;
    }
}

TIDE_COMPONENT(FrameNextPart)

}  // namespace raft
