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

UiRect RectTransform::ChildFrame(const SceneObject* o) const {
    for (; o; o = o->transform.parent() ? &o->transform.parent()->sceneObject() : nullptr) {
        if (const auto* rt = o->GetComponent<RectTransform>()) return rt->CanvasRect();
        if (const auto* c = o->GetComponent<Canvas>()) return c->rect();
    }
    return {{0.0f, 0.0f}, glm::vec2(scene().engine().screenSize())};
}

namespace {

glm::vec2 OwnScale(const SceneObject& o) {
    const glm::vec3 s = o.transform.localScale();
    return glm::abs(glm::vec2(s.x, s.y));
}

}  // namespace

glm::vec2 RectTransform::ParentScale() const {
    glm::vec2 s{1.0f};
    if (sceneObject().GetComponent<Canvas>()) return s;
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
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
    if (own == glm::vec2(1.0f)) return r;
    const glm::vec2 at = r.min + r.size() * pivot;
    return {at - (at - r.min) * own, at + (r.max - at) * own};
}

UiRect RectTransform::PlaceIn(const UiRect& parent) const {
    const glm::vec2 up = ParentScale();
    const glm::vec2 lo = parent.min + parent.size() * anchorMin;
    const glm::vec2 hi = parent.min + parent.size() * anchorMax;
    glm::vec2 size = hi - lo + sizeDelta * up;
    if (const auto* fit = GetComponent<ContentSizeFitter>(); fit && fit->isLive())
        if (const auto* group = GetComponent<LayoutGroup>(); group && group->isLive()) {
            const glm::vec2 preferred = group->PreferredSize();
            for (int axis = 0; axis < 2; ++axis)
                if (fit->Fits(axis)) size[axis] = preferred[axis] * up[axis];
        }
    const glm::vec2 at = lo + (hi - lo) * pivot + anchoredPosition * up;
    return ScaledAboutPivot({at - size * pivot, at + size * (glm::vec2(1.0f) - pivot)});
}

UiRect RectTransform::CanvasRect() const {
    const SceneObject& self = sceneObject();
    if (const auto* c = self.GetComponent<Canvas>()) return c->rect();
    const Transform* p = transform().parent();
    if (!p) return PlaceIn(ChildFrame(nullptr));
    const SceneObject& parent = p->sceneObject();
    if (const auto* group = parent.GetComponent<LayoutGroup>(); group && group->isLive() && self.activeSelf())
        return group->ChildRect(*this);
    return PlaceIn(ChildFrame(&parent));
}

UiRect RectTransform::rect() const {
    const UiRect r = CanvasRect();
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
    return {{r.min.x * s, screen.y - r.max.y * s}, {r.max.x * s, screen.y - r.min.y * s}};
}

glm::vec2 RectTransform::ScreenPosition() const { return LocalToScreenPoint({0.0f, 0.0f}); }

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint) const { return ScreenRect().Contains(screenPoint); }

glm::vec2 RectTransform::ScreenPointToLocal(glm::vec2 screenPoint) const {
    glm::vec2 screen;
    const float s = screenScale(screen);
    const UiRect r = CanvasRect();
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
    return ScreenToWorldPoint(camera, ScreenPosition() / screen * camera.screenSize, depth);
}

glm::vec3 RectTransform::WorldPointAtCentre(const CameraView& camera, float depth) const {
    glm::vec2 screen;
    screenScale(screen);
    return ScreenToWorldPoint(camera, ScreenRect().center() / screen * camera.screenSize, depth);
}

bool RectTransform::FlightPoint(float depth, glm::vec3& point) const {
    CameraView view;
    if (!Camera::ShownView(view)) return false;
    point = WorldPointAtCentre(view, depth);
    return true;
}

RectTransform::~RectTransform() = default;

TIDE_COMPONENT(RectTransform)

}  // namespace tide
