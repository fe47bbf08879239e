/*
 * Looks up the main camera afresh every frame and turns the object towards its position, or leaves
 * the rotation alone when there is none.
 */
#include "control/LookCamera.h"

#include <utility>

#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void LookCamera::Update() {
    const tide::Camera* camera = tide::Camera::Main();
    if (!camera) {
        // exchange returns the old flag, so only the first frame without a camera logs.
        if (!std::exchange(warned_, true))
            tide::Log::Warning("LookCamera on {}: no live camera to face; the object keeps its rotation",
                               sceneObject().path());
        return;
    }
    transform().LookAt(camera->transform().position());
}

TIDE_COMPONENT(LookCamera)

}  // namespace raft
