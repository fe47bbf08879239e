#include "fish/CatchFeedback.h"

#include <cmath>
#include <glm/common.hpp>

#include "fish/FishCatcher.h"
#include "inventory/ItemObject.h"
#include "platform/anim/Tween.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CameraView.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace raft {
namespace {

// The screen point in pixels where the view camera shows a world point, or false behind it.
bool OnScreen(tide::Engine& engine, const glm::vec3& world, glm::vec2& out) {
    const tide::RenderSystem& rs = engine.System<tide::RenderSystem>();
    const tide::Camera* camera = rs.viewCamera();
    if (!camera) return false;
    const glm::vec3 p = tide::WorldToScreenPoint(camera->View(), world);
    if (p.z <= 0) return false;
    out = {p.x, p.y};
    return true;
}

}  // namespace

void CatchFeedback::OnEnable() {
    FishCatcher::OnCaught.Add(this, &CatchFeedback::Caught);
    FishCatcher::OnFull.Add(this, &CatchFeedback::Full);
}

void CatchFeedback::OnDisable() {
    FishCatcher::OnCaught.Remove(this, &CatchFeedback::Caught);
    FishCatcher::OnFull.Remove(this, &CatchFeedback::Full);
    shake_.Stop();
}

void CatchFeedback::Caught(tide::SceneObject& fish) {
    // Stretched along its path as it is sucked in, then squashed: the model, not the fish, so the
    // catch's own shrink of the fish goes on underneath.
    if (fish.transform.childCount() > 0) {
        tide::SceneObject& body = fish.transform.GetChild(0).sceneObject();
        const glm::vec3 s = body.transform.localScale();
        tide::Sequence squash = tide::Tweens().NewSequence();
        squash.Append(tide::Tweens().Scale(body, s * glm::vec3(0.7f, 0.7f, 1.5f), 0.08f).SetEase(tide::Ease::OutQuad));
        squash.Append(tide::Tweens().Scale(body, s * glm::vec3(1.35f, 1.35f, 0.6f), 0.1f).SetEase(tide::Ease::InOutQuad));
        squash.SetLink(body);
    }
    // The kind's own icon, as its cell in the inventory bar shows it; the template's when it has none.
    const ItemObject* item = fish.GetComponent<ItemObject>();
    const tide::Sprite* kindIcon = item && item->itemAsset ? item->itemAsset->sprite.get() : nullptr;
    Fly(fish.transform.position(), kindIcon);
}

void CatchFeedback::Fly(const glm::vec3& from, const tide::Sprite* kindIcon) {
    if (!icon || !canvas || !counter) return;
    auto* area = canvas->GetComponent<tide::Canvas>();
    auto* target = counter->GetComponent<tide::RectTransform>();
    glm::vec2 screen;
    if (!area || !target || !OnScreen(scene().engine(), from, screen)) return;
    tide::SceneObject& flyer = tide::Instantiate(icon, &canvas->transform);
    auto* rect = flyer.GetComponent<tide::RectTransform>();
    if (!rect) {
        tide::Destroy(flyer);
        return;
    }
    if (auto* image = flyer.GetComponent<tide::Image>(); image && kindIcon) {
        image->sprite = kindIcon->name();
        image->color = tide::Color{};  // the template tints its stand-in, not a real icon
    }
    const glm::vec2 start = area->ScreenToCanvas(screen);
    rect->anchoredPosition = start;
    tide::Ref<tide::RectTransform> r(rect), goal(target);
    tide::Ref<tide::Canvas> c(area);
    tide::Tweens()
        .Value(0, 1, flightTime,
               [r, goal, c, start](float t) {
                   if (!r || !goal || !c) return;
                   // The counter is read afresh each step: it stays where the player sees it.
                   const tide::UiRect g = goal->ScreenRect();
                   const glm::vec2 end = c->ScreenToCanvas((g.min + g.max) * 0.5f);
                   // A little arc up and over on the way.
                   const glm::vec2 lift{0, 160 * std::sin(t * 3.14159265f)};
                   r->anchoredPosition = glm::mix(start, end, t) + lift;
                   r->sceneObject().transform.SetLocalScale(glm::vec3(1.3f - 0.5f * t));
               })
        .SetEase(tide::Ease::InOutSine)
        .SetLink(flyer)
        .OnComplete([self = tide::Ref<CatchFeedback>(this), f = tide::Ref<tide::SceneObject>(&flyer)] {
            if (tide::SceneObject* o = f.get()) tide::Destroy(*o);
            if (CatchFeedback* me = self.get()) me->Punch();
        });
}

void CatchFeedback::Punch() {
    if (!counter || punching_) return;
    punching_ = true;
    tide::SceneObject& badge = *counter;
    tide::Sequence punch = tide::Tweens().NewSequence();
    punch.Append(tide::Tweens().Scale(badge, glm::vec3(punchScale), 0.08f).SetEase(tide::Ease::OutQuad));
    punch.Append(tide::Tweens().Scale(badge, glm::vec3(1), 0.22f).SetEase(tide::Ease::OutBack));
    punch.SetLink(badge);
    punch.OnComplete([self = tide::Ref<CatchFeedback>(this)] {
        if (CatchFeedback* me = self.get()) me->punching_ = false;
    });
}

void CatchFeedback::Full() {
    tide::SceneObject* b = badge.get();
    if (auto* rect = b ? b->GetComponent<tide::RectTransform>() : nullptr) shake_.Play(*this, *rect, shakeDistance, 4, 0.4f);
}

TIDE_COMPONENT(CatchFeedback)

}  // namespace raft
