#pragma once
// A development tool for item icons. A camera looks along +Z at a row of items, each on a collider
// whose first child carries the item's name. Every physics step a ray from the camera along world +Z
// picks the item in front; setting takeImage renders the camera into a 256 x 256 picture and writes it
// as a PNG to the data folder + projectPath + the item's name + "_.png", the pieces joined as they
// stand (no separator added). Missing folders on the way are made. A runner script walks the row
// (README: making the icons).

#include <string>

#include "platform/render/Camera.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class IconGenerator : public tide::Behaviour {
public:
    static constexpr int kIconSize = 256;

    // The camera to capture; when empty, the camera on this object is taken and kept.
    tide::Ref<tide::Camera> cameraObject;
    bool takeImage = false;  // a capture request, cleared by the tool
    std::string projectPath;
    std::string gotIconName;  // the item last seen in front of the camera

    template <class B>
    static void Describe(B& b) {
        b.Field("cameraObject", &IconGenerator::cameraObject);
        b.Field("takeImage", &IconGenerator::takeImage);
        b.Field("projectPath", &IconGenerator::projectPath);
        b.Field("gotIconName", &IconGenerator::gotIconName);
    }

    void FixedUpdate() override;
    void Update() override;

    // Renders the camera and writes the picture to `path`; false (logged) when it could not.
    bool Capture(const std::string& path);

private:
    tide::Camera* CaptureCamera();
    // The childless object last warned about: one warning while the ray stays on it.
    tide::Ref<tide::SceneObject> warnedAbout_;
};

}  // namespace raft
