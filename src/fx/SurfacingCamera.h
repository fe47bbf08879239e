#pragma once
// The underwater camera lifting out of the water as the submarine comes up: from its own pose under
// water to `surfaceOffset` (looking at `surfaceAim`, both in its parent's space, with the field of
// view `surfaceFieldOfView`) while the submarine rises from `liftFrom` to `liftTo` below the surface.
// A submarine waiting at the surface then shows afloat beside the raft rather than across flat water
// from a hand's height. The lift is armed only once the submarine has been deeper than `liftFrom`
// since the camera came on, so the dive that starts at the surface keeps the underwater view.
// It writes its pose only when the lift changes: a shake of the camera at depth is left alone.
// Put away (the return), it cuts the view to `homeView`'s pose, from which the view glides on to the
// raft: the return puts the submarine back at its mooring in the same frame, so a glide from where
// the view was would cross the waterline and show the submarine jump to the edge of the picture.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/render/Camera.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tide {
class SceneObject;
}

namespace raft {

class SurfacingCamera : public tide::Behaviour {
public:
    tide::Ref<tide::SceneObject> submarine;
    float surfaceHeight = 0;
    float liftFrom = 3.5f;  // depths below the surface
    float liftTo = 0.6f;
    glm::vec3 surfaceOffset{0, 9, -9};
    glm::vec3 surfaceAim{0, 0, 0};
    float surfaceFieldOfView = 46;
    // The depth at which the submarine's top breaks the surface: until then the view stays under
    // the water, so it never looks across the sea at a submarine hidden below it. 0: off.
    float breakDepth = 0;
    // The dive, which starts at the surface, follows the same way down: coming on, the view cuts to
    // the surface pose (the entry's view, when the submarine is at its mooring) and goes under the
    // water with the submarine. Off, the lift waits until the submarine has been deeper than `liftFrom`.
    bool followDive = false;
    tide::Ref<tide::Camera> homeView;  // a camera framing the mooring; it need not be live

    template <class B>
    static void Describe(B& b) {
        b.Field("submarine", &SurfacingCamera::submarine).Required();
        b.Field("surfaceHeight", &SurfacingCamera::surfaceHeight);
        b.Field("liftFrom", &SurfacingCamera::liftFrom);
        b.Field("liftTo", &SurfacingCamera::liftTo);
        b.Field("surfaceOffset", &SurfacingCamera::surfaceOffset);
        b.Field("surfaceAim", &SurfacingCamera::surfaceAim);
        b.Field("surfaceFieldOfView", &SurfacingCamera::surfaceFieldOfView);
        b.Field("breakDepth", &SurfacingCamera::breakDepth);
        b.Field("followDive", &SurfacingCamera::followDive);
        b.Field("homeView", &SurfacingCamera::homeView);
    }

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    // 0 under water, 1 lifted all the way.
    float lift() const { return lift_; }

private:
    void TakeRest();
    void Follow();
    // The view's height over the submarine at lift `k` and that depth.
    float HeightAt(float k, float depth) const;
    void Apply(float k, float height);

    bool restTaken_ = false;
    glm::vec3 restPosition_{0};
    glm::quat restRotation_{1, 0, 0, 0};
    float restFieldOfView_ = 60;
    bool armed_ = false;
    float lift_ = 0;
    float height_ = 0;
};

}  // namespace raft
