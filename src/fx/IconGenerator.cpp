/*
 * Names and captures item pictures in two separate steps. The physics step keeps gotIconName up to
 * date from the object the ray hits, and the frame update uses the latest name when a capture is
 * requested. The name must therefore be settled before takeImage is set. Capture can also be
 * called directly with a path of its own.
 */
#include "fx/IconGenerator.h"

#include <filesystem>
#include <system_error>

#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SettingsSystem.h"

namespace raft {

tide::Camera* IconGenerator::CaptureCamera() {
    if (!cameraObject) {
        if (auto* own = GetComponent<tide::Camera>()) cameraObject = tide::Ref<tide::Camera>(own);
    }
    return cameraObject.get();
}

void IconGenerator::FixedUpdate() {
    const tide::Camera* camera = CaptureCamera();
    if (!camera) return;
    tide::RaycastHit hit;
    // A miss leaves the previous name in place, so a capture taken between items would reuse it.
    if (!tide::Physics::Raycast(camera->transform().position(), {0, 0, 1}, hit)) return;
    tide::SceneObject& item = hit.sceneObject();
    if (item.transform.childCount() == 0) {
        // The name stays what it was; the run is told once which object lacks its name child.
        if (warnedAbout_.get() != &item) {
            warnedAbout_ = tide::Ref<tide::SceneObject>(&item);
            tide::Log::Warning("{}: {} in front of the camera has no child to name the icon; keeping '{}'",
                               DebugName(), item.path(), gotIconName);
        }
        return;
    }
    // Finding a named item re-arms the warning, so returning to the childless object reports it
    // again.
    warnedAbout_.Reset();
    gotIconName = item.transform.children()[0]->sceneObject().name;
}

void IconGenerator::Update() {
    if (!takeImage) return;
    // Cleared before the attempt, so a failed capture is not retried every frame.
    takeImage = false;
    const std::string folder = tide::HasSettings() ? tide::Settings().folder() : tide::DefaultDataFolder();
    Capture(folder + projectPath + gotIconName + "_.png");
}

bool IconGenerator::Capture(const std::string& path) {
    tide::Camera* camera = CaptureCamera();
    if (!camera) {
        tide::Log::Error("{}: no camera to capture (cameraObject is empty and this object has none)", DebugName());
        return false;
    }
    tide::RenderTexture target(kIconSize, kIconSize, 24);
    camera->targetTexture = &target;
    const bool drawn = camera->Render();
    // The target is local to this call, so the camera must let go of it before any return,
    // including when the render failed.
    camera->targetTexture = nullptr;
    if (!drawn) return false;
    const std::filesystem::path file(path);
    std::error_code ec;
    // The error code overload keeps a folder failure from throwing; ec is not examined, and an
    // unwritable path is reported by the PNG write below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (const std::string why = tide::WritePng(path, target.ReadPixels()); !why.empty()) {
        tide::Log::Error("{}: icon not written: {}", DebugName(), why);
        return false;
    }
    tide::Log::Info("icon written to {}", path);
    return true;
}

TIDE_COMPONENT(IconGenerator)

}  // namespace raft
