#include "fx/GameFeel.h"

#include <cmath>
#include <string>

#include "drilling/DrillManager.h"
#include "economy/AquariumFishSwimming.h"
#include "economy/MainManager.h"
#include "economy/MoveToUI.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Label.h"

namespace raft {

void GameFeel::OnEnable() {
    MoveToUI::Landed.Add(this, &GameFeel::CoinLanded);
    DrillManager::Grinding.Add(this, &GameFeel::Grinding);
    DrillManager::CellBroken.Add(this, &GameFeel::CellBroken);
    MainManager::Purchased.Add(this, &GameFeel::Purchased);
    AquariumFishSwimming::Arrived.Add(this, &GameFeel::TankFishArrived);
}

void GameFeel::OnDisable() {
    MoveToUI::Landed.Remove(this, &GameFeel::CoinLanded);
    DrillManager::Grinding.Remove(this, &GameFeel::Grinding);
    DrillManager::CellBroken.Remove(this, &GameFeel::CellBroken);
    MainManager::Purchased.Remove(this, &GameFeel::Purchased);
    AquariumFishSwimming::Arrived.Remove(this, &GameFeel::TankFishArrived);
    if (drill) drill->Stop();
}

void GameFeel::CoinLanded(tide::RectTransform& counter, int money) {
    if (coinTick) coinTick->Play();
    Punch(counter.sceneObject());
    FloatText(counter, money);
}

// A quick swell and settle; a coin landing mid-punch starts it again from the counter's own size.
void GameFeel::Punch(tide::SceneObject& counter) {
    if (punch_ && punched_) {
        punch_.Kill();
        punched_->transform.SetLocalScale(punchRest_);
    }
    punched_ = &counter;
    punchRest_ = counter.transform.localScale();
    tide::Sequence s = tide::Tweens().NewSequence();
    s.Append(tide::Tweens().Scale(counter, punchRest_ * punchScale, 0.06f).SetEase(tide::Ease::OutQuad));
    s.Append(tide::Tweens().Scale(counter, punchRest_, 0.14f).SetEase(tide::Ease::OutBack));
    s.SetLink(counter);
    punch_ = s;
}

void GameFeel::FloatText(tide::RectTransform& counter, int money) {
    if (!floatingText) return;
    // One per coin landed: a pooled copy, so that a sale's stream of them reuses the same few.
    tide::SceneObject& text = tide::InstantiatePooled(floatingText, &counter.transform());
    auto* label = text.GetComponent<tide::Label>();
    auto* rect = text.GetComponent<tide::RectTransform>();
    if (!label || !rect) {
        tide::Log::Error("{}: floatingText needs a Label and a RectTransform", DebugName());
        tide::Destroy(text);
        return;
    }
    label->text = "+" + std::to_string(money);
    floatStart_ = rect->anchoredPosition;
    // Two references at most, so the step is held without an allocation; every copy starts where the
    // template puts it.
    tide::Tweens()
        .Value(0, 1, floatTime,
               [self = tide::Ref<GameFeel>(this), r = tide::Ref(rect)](float t) {
                   if (!self || !r) return;
                   r->anchoredPosition = self->floatStart_ + glm::vec2(0, self->floatHeight * t);
                   if (auto* l = r->GetComponent<tide::Label>()) l->color.a = 1 - t * t;
               })
        .SetEase(tide::Ease::OutQuad)
        .SetLink(text)
        .OnComplete([t = tide::Ref(&text)] {
            if (t) tide::Destroy(*t);
        });
}

void GameFeel::Purchased() {
    if (purchase) purchase->Play();
}

void GameFeel::TankFishArrived() {
    if (tankFish) tankFish->Play();
}

void GameFeel::Grinding(bool on) {
    if (!drill) return;
    if (on)
        drill->Play();
    else
        drill->Stop();
}

void GameFeel::CellBroken(glm::vec3) {
    if (rockBurst) rockBurst->Play();
    tide::SceneObject* camera = shakeCamera.get();
    if (!camera) return;
    if (shake_) shake_.Kill(true);  // back where it rests before the next shake measures it
    shakeRest_ = camera->transform.localPosition();
    const glm::vec3 rest = shakeRest_;
    const float size = shakeSize;
    shake_ = tide::Tweens()
                 .Value(0, 1, shakeTime,
                        [c = tide::Ref(camera), rest, size](float t) {
                            if (!c) return;
                            const float fade = size * (1 - t);
                            c->transform.SetLocalPosition(
                                rest + glm::vec3(std::sin(t * 61.0f) * fade, std::cos(t * 47.0f) * fade, 0));
                        })
                 .SetLink(*camera)
                 .OnComplete([c = tide::Ref(camera), rest] {
                     if (c) c->transform.SetLocalPosition(rest);
                 });
}

TIDE_COMPONENT(GameFeel)

}  // namespace raft
