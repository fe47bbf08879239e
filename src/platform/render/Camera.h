#pragma once
// Camera: a perspective (or orthographic) view from its object, looking along the object's +z.
// Which camera gives the view, and what counts as visible: render/RenderSystem.h.

#include <cstdint>

#include "platform/render/Frustum.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/Component.h"
#include "platform/ui/CameraView.h"

namespace tide {

class Camera : public Behaviour {
public:
    float fieldOfView = 60;  // vertical, degrees, in (0, 180)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height
    // On a picture narrower than this (width / height) the vertical field widens so the view keeps the
    // width it has at this aspect: a portrait game shows a tall phone as much across as a 9:16 one,
    // with more above and below. 0: the vertical field is fieldOfView on every screen.
    float fitAspect = 0;
    // Where such a screen's extra height goes: 0 as much above as below, 1 all above (the view's
    // subject sits lower on the screen), -1 all below; a lens shift, so the view's lines stay as they are.
    float fitShift = 0;

    template <class B>
    static void Describe(B& b) {
        b.Field("fieldOfView", &Camera::fieldOfView);
        b.Field("nearClipPlane", &Camera::nearClipPlane);
        b.Field("farClipPlane", &Camera::farClipPlane);
        b.Field("orthographic", &Camera::orthographic);
        b.Field("orthographicSize", &Camera::orthographicSize);
        b.Field("fitAspect", &Camera::fitAspect);
        b.Field("fitShift", &Camera::fitShift);
    }

    // Width / height of the screen it draws on.
    float aspect() const;
    // The vertical field, in degrees, of a picture of that aspect (fitAspect applied), and of the screen.
    float FieldOfViewAt(float aspect) const;
    float shownFieldOfView() const { return FieldOfViewAt(aspect()); }
    // The picture's centre above the camera's axis on a picture of that aspect, in units of the
    // tangent (Frustum::Perspective); 0 unless the fit widened the field.
    float ShiftAt(float aspect) const;
    float shownShift() const { return ShiftAt(aspect()); }
    // The view volume in world space. Values out of range (a field of view of 0, a far plane before the
    // near one) are replaced by workable ones, with one warning per camera.
    Frustum frustum() const;
    // The same lens seen from another pose (the view gliding between cameras), with a vertical field
    // as shown.
    Frustum FrustumFrom(const glm::vec3& position, const glm::quat& rotation, float fieldOfView, float shift = 0) const;
    // What the UI needs of this camera to put world points under screen points (ui/CameraView.h):
    // its pose, lens and the screen it draws on, as they stand now.
    CameraView View() const;
    // The view as the player sees it now: the view camera's lens and screen from the view's pose
    // (the glide's while the view glides to another camera). False without a view camera.
    static bool ShownView(CameraView& view);
    // The camera that gives the view in the running engine, or null.
    static Camera* Main();

    // Where Render() draws; null: nowhere (the camera shows on screen only as the view). Not saved.
    RenderTexture* targetTexture = nullptr;
    // Draws the scene from this camera into targetTexture once, now, whether or not the camera is live
    // (RenderTexture.h). False, with a logged error, without a target or a renderer.
    bool Render();
    // Order in which cameras went live; later is larger. 0 while not live.
    uint64_t activationOrder() const { return activation_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    uint64_t activation_ = 0;
    mutable bool warned_ = false;
};

}  // namespace tide
