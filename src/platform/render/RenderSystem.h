#pragma once
// Cameras, the screen and visibility, without any drawing (the GL back end draws from these).
//
// Which camera gives the view
// ---------------------------
// The live camera (an enabled Camera on an active object) that went live most recently. The game
// switches views by activating camera objects: activating one, or enabling its component, makes it
// the view at once; deactivating or destroying the view hands the view back to the most recently
// activated of the cameras still live. At a scene load cameras go live in the order of their enable
// handlers (execution order, then creation order), so the last one made wins. Activating an object
// that is already active changes nothing.
//
// What is visible
// ---------------
// The cameras that render a frame are the view camera alone: there is one screen, and a camera
// drawing into a texture renders when asked, not every frame. A renderer is visible to any camera
// this frame when it is enabled on an active object, draws something, and its world bounds meet that
// camera's frustum, both as they stand at the moment of asking. The test is the same headless and on
// screen, and a camera switched on in an Update counts from that moment. While the view glides,
// the frustum is the one of the pose the glide shows.
//
// The view's pose
// ---------------
// The view camera's own pose; after a switch to another camera, a glide from the pose last shown to
// the new camera's over kGlideSeconds of real time (smoothstep in position, rotation and field of
// view). The glide advances at the end of every frame, after animation, whether or not anything is
// drawn, so a headless run, a screenshot and the window all see the same view. A cut (CutFrom) makes
// the frame's end show a given pose instead and glide from there: for a switch in the same frame as
// the world jumps (an object put back where it started), where a glide from the last pose would
// show the jump.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

#include "platform/render/Bounds.h"
#include "platform/render/Frustum.h"
#include "platform/render/RenderTexture.h"
#include "platform/runtime/EngineSystem.h"
#include "platform/scene/Ref.h"

namespace tide {

class Camera;
class Engine;

class RenderSystem : public EngineSystem {
public:
    explicit RenderSystem(Engine& engine) : EngineSystem(SystemPlace::View), engine_(engine) {}

    static constexpr float kGlideSeconds = 0.4f;
    struct ViewPose {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float fieldOfView = 60;
        float shift = 0;  // Camera::ShiftAt
    };

    Camera* viewCamera() const;
    // Where this frame's picture is seen from: during a glide the glide's pose, otherwise the view
    // camera's own. Asked during the frame, it is the pose the frame's end will show.
    ViewPose viewPose() const;
    bool gliding() const { return glide_ < 1; }
    // This frame's end shows `pose`, and the view glides from it to its camera (switched this frame
    // or not). The last cut asked for in a frame wins.
    void CutFrom(const ViewPose& pose);
    // This frame's end shows the view camera's own pose, with no glide: for a camera switched to
    // that starts where the view already is and moves on at once, which a glide would lag behind.
    void Cut();
    static ViewPose PoseOf(const Camera& camera);
    // Advances the glide (the end-of-frame phase).
    void EndFrame() override;
    // Whether any camera that renders this frame sees the world-space box.
    bool SeenByAnyCamera(const Bounds& worldBounds);

    // The engine's screen (Engine::screenSize), in pixels.
    int screenWidth() const;
    int screenHeight() const;
    float screenAspect() const { return static_cast<float>(screenWidth()) / static_cast<float>(screenHeight()); }

    // Called by cameras as they go live and stop being live.
    void CameraLive(Camera& camera);
    void CameraGone(Camera& camera);

    // Who draws a camera into a render target (RenderTexture.h); null in headless runs that do not
    // render. The renderer sets itself while it lives.
    void SetCameraRenderer(CameraRenderer* renderer) { cameraRenderer_ = renderer; }
    CameraRenderer* cameraRenderer() const { return cameraRenderer_; }

private:
    Camera* FindView() const;
    bool CacheFits(const Camera& camera) const;
    // The pose the end of this frame shows for `camera`, and the glide's state it leaves.
    ViewPose NextPose(const Camera& camera, float& glide, ViewPose& from) const;
    void Rebuild(const Camera& camera);

    Engine& engine_;
    Ref<Camera> shown_;  // the camera the view follows
    bool hasPose_ = false;
    ViewPose pose_, from_;
    float glide_ = 1;  // 0 at a switch, 1 once the view sits on its camera
    bool cut_ = false;  // cutFrom_ is this frame's start of a glide
    bool snap_ = false;  // this frame's end shows its camera as it is
    ViewPose cutFrom_;
    uint64_t shownFrame_ = ~uint64_t{0};  // the frame whose end last ran
    uint64_t glideStep_ = 0;  // counts the glide's poses, for the frustum cache
    CameraRenderer* cameraRenderer_ = nullptr;
    std::vector<Ref<Camera>> live_;
    uint64_t nextOrder_ = 1;
    // The view camera, searched for again after a camera went live or stopped (or the view was
    // marked for destruction, which comes before it stops).
    mutable Camera* view_ = nullptr;
    mutable bool viewKnown_ = false;
    // The last frustum worked out, kept while its camera and its inputs stay the same.
    struct Cache {
        const Camera* camera = nullptr;
        uint64_t order = 0;
        uint32_t pose = 0;
        float fov = 0, nearClip = 0, farClip = 0, size = 0, fit = 0, fitShift = 0;
        int width = 0, height = 0;
        bool ortho = false;
        uint64_t glide = 0;
        FrustumCuller culler;
    } cache_;
};

}  // namespace tide
