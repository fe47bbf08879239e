/*
 * Finds an element's rectangle by climbing its parents to a canvas, or to the screen if there is
 * none, and placing each rectangle inside the one above as the calls return. Layout and ChildFrame
 * call each other for this, and each hands back a rectangle together with a scale. Nothing is
 * cached, so every query walks the chain again and sees the fields as they are now. The screen and
 * world conversions start from CanvasRect and take pixels per unit and screen height from
 * screenScale.
 */
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/RectTransform.h"

#include <glm/common.hpp>

#include "platform/render/Camera.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/UiEventSystem.h"

namespace tide {

Canvas* RectTransform::canvas() const { return sceneObject().GetComponentInParent<Canvas>(true); }

namespace {

glm::vec2 OwnScale(const SceneObject& o) {
    const glm::vec3 s = o.transform.localScale();
    // A mirrored scale of -1 counts as 1, so min stays below max. A scale of 0 shrinks the
    // rectangle to its pivot.
    return glm::abs(glm::vec2(s.x, s.y));
}

}  // namespace

UiRect RectTransform::ChildFrame(const SceneObject* o) const {
    glm::vec2 up;
    return ChildFrame(o, up);
}

// One walk up for the frame and for the scale its children are measured in: the objects passed on
// the way, times the scale the frame's own element is drawn at.
UiRect RectTransform::ChildFrame(const SceneObject* o, glm::vec2& up) const {
    glm::vec2 between{1.0f};
    for (; o; o = o->transform.parent() ? &o->transform.parent()->sceneObject() : nullptr) {
        // Tested before Canvas: an object with both goes through Layout, which returns the canvas
        // rectangle at scale 1.
        if (const auto* rt = o->GetComponent<RectTransform>()) {
            const UiRect r = rt->Layout(up);
            // Plain objects on the way leave the frame alone but still scale what lies below. If
            // the frame's element is drawn at 2 and a plain object between has scale 0.5, children
            // are measured at 1.
            up *= between;
            return r;
        }
        if (const auto* c = o->GetComponent<Canvas>()) {
            // The canvas object's own scale is left out, as in ParentScale.
            up = between;
            return c->rect();
        }
        between *= OwnScale(*o);
    }
    up = between;
    return {{0.0f, 0.0f}, glm::vec2(scene().engine().screenSize())};
}

glm::vec2 RectTransform::ParentScale() const {
    glm::vec2 s{1.0f};
    if (sceneObject().GetComponent<Canvas>()) return s;
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
        // Stops before multiplying, so the scales of the canvas object and of everything above it
        // do not count.
        if (t->sceneObject().GetComponent<Canvas>()) break;
        s *= OwnScale(t->sceneObject());
    }
    return s;
}

glm::vec2 RectTransform::CanvasScale() const {
    if (sceneObject().GetComponent<Canvas>()) return glm::vec2(1.0f);
    return ParentScale() * OwnScale(sceneObject());
}

UiRect RectTransform::ScaledAboutPivot(const UiRect& r) const {
    const glm::vec2 own = OwnScale(sceneObject());
    // Returning early keeps an unscaled rectangle exact, free of rounding from the arithmetic
    // below.
    if (own == glm::vec2(1.0f)) return r;
    // The pivot point stays put while the edges move. On one axis, 0 to 100 with pivot 0.25 and
    // scale 2 holds 25 fixed and becomes -25 to 175.
    const glm::vec2 at = r.min + r.size() * pivot;
    return {at - (at - r.min) * own, at + (r.max - at) * own};
}

UiRect RectTransform::PlaceIn(const UiRect& parent) const { return PlaceIn(parent, ParentScale()); }

UiRect RectTransform::PlaceIn(const UiRect& parent, glm::vec2 up) const {
    const glm::vec2 lo = parent.min + parent.size() * anchorMin;
    const glm::vec2 hi = parent.min + parent.size() * anchorMax;
    // Only sizeDelta takes the scale, because the parent rectangle already includes it. With a
    // parent from 0 to 400, anchors 0 and 1, sizeDelta -20 and scale 2, the size is 400 - 40 =
    // 360. With a centred pivot and no offset that gives 20 to 380.
    glm::vec2 size = hi - lo + sizeDelta * up;
    if (const auto* fit = GetComponent<ContentSizeFitter>(); fit && fit->isLive())
        if (const auto* group = GetComponent<LayoutGroup>(); group && group->isLive()) {
            const glm::vec2 preferred = group->PreferredSize();
            // Each axis is decided separately; one that is not fitted keeps its size from the
            // anchors. The preferred size is in unscaled units, hence the factor.
            for (int axis = 0; axis < 2; ++axis)
                if (fit->Fits(axis)) size[axis] = preferred[axis] * up[axis];
        }
    const glm::vec2 at = lo + (hi - lo) * pivot + anchoredPosition * up;
    return ScaledAboutPivot({at - size * pivot, at + size * (glm::vec2(1.0f) - pivot)});
}

UiRect RectTransform::CanvasRect() const {
    glm::vec2 drawn;
    return Layout(drawn);
}

// The rectangle, and the scale it is drawn at (CanvasScale), from one walk up to the canvas: each
// ancestor's scale comes back with its rectangle rather than from a walk of its own.
UiRect RectTransform::Layout(glm::vec2& drawn) const {
    const SceneObject& self = sceneObject();
    if (const auto* c = self.GetComponent<Canvas>()) {
        // The element's anchors, offsets and own scale have no effect when it sits on the canvas
        // object.
        drawn = glm::vec2(1.0f);
        return c->rect();
    }
    const Transform* p = transform().parent();
    glm::vec2 up{1.0f};
    UiRect r;
    if (!p) {
        r = PlaceIn(ChildFrame(nullptr), up);
    } else {
        const SceneObject& parent = p->sceneObject();
        const auto* group = parent.GetComponent<LayoutGroup>();
        // An inactive child is placed by its own anchors even under a live group.
        if (group && group->isLive() && self.activeSelf()) {
            const UiRect frame = ChildFrame(&parent, up);
            r = parent.GetComponent<RectTransform>() ? group->ChildRect(*this, frame, up) : group->ChildRect(*this);
        } else {
            r = PlaceIn(ChildFrame(&parent, up), up);
        }
    }
    // Includes the element's own scale, because ChildFrame passes this on to the children.
    drawn = up * OwnScale(self);
    return r;
}

UiRect RectTransform::rect() const {
    const UiRect r = CanvasRect();
    // The fraction still finds the pivot after scaling, since scaling is done about that point. A
    // width of 100 with pivot 0.25 gives -25 to 75.
    const glm::vec2 at = r.min + r.size() * pivot;
    return {r.min - at, r.max - at};
}

float RectTransform::screenScale(glm::vec2& screen) const {
    if (const Canvas* c = canvas()) {
        screen = c->screenSize();
        return c->scale();
    }
    screen = glm::vec2(scene().engine().screenSize());
    return 1.0f;
}

UiRect RectTransform::ScreenRect() const {
    glm::vec2 screen;
    const float s = screenScale(screen);
    const UiRect r = CanvasRect();
    // Flipping y swaps the edges, so the canvas top becomes the screen minimum. With height 600
    // and scale 2, y from 50 to 100 becomes 400 to 500.
    return {{r.min.x * s, screen.y - r.max.y * s}, {r.max.x * s, screen.y - r.min.y * s}};
}

glm::vec2 RectTransform::ScreenPosition() const { return LocalToScreenPoint({0.0f, 0.0f}); }

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint) const { return ScreenRect().Contains(screenPoint); }

glm::vec2 RectTransform::ScreenPointToLocal(glm::vec2 screenPoint) const {
    glm::vec2 screen;
    const float s = screenScale(screen);
    const UiRect r = CanvasRect();
    // Undoes LocalToScreenPoint: with height 600 and scale 2, screen y 400 is canvas y 100.
    const glm::vec2 canvasPoint{screenPoint.x / s, (screen.y - screenPoint.y) / s};
    return canvasPoint - (r.min + r.size() * pivot);
}

glm::vec2 RectTransform::LocalToScreenPoint(glm::vec2 local) const {
    glm::vec2 screen;
    const float s = screenScale(screen);
    const UiRect r = CanvasRect();
    const glm::vec2 canvasPoint = r.min + r.size() * pivot + local;
    return {canvasPoint.x * s, screen.y - canvasPoint.y * s};
}

glm::vec3 RectTransform::WorldPoint(const CameraView& camera, float depth) const {
    glm::vec2 screen;
    screenScale(screen);
    // Dividing by the UI's screen gives a fraction that carries over to the camera's size: 480 of
    // 1920 is 0.25, or 320 of 1280.
    return ScreenToWorldPoint(camera, ScreenPosition() / screen * camera.screenSize, depth);
}

glm::vec3 RectTransform::WorldPointAtCentre(const CameraView& camera, float depth) const {
    glm::vec2 screen;
    screenScale(screen);
    return ScreenToWorldPoint(camera, ScreenRect().center() / screen * camera.screenSize, depth);
}

bool RectTransform::FlightPoint(float depth, glm::vec3& point) const {
    CameraView view;
    // `point` is left untouched on false, so callers must test the result before using it.
    if (!Camera::ShownView(view)) return false;
    point = WorldPointAtCentre(view, depth);
    return true;
}

RectTransform::~RectTransform() = default;

TIDE_COMPONENT(RectTransform)

}  // namespace tide
