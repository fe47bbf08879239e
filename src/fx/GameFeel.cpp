/*
 * Turns gameplay events into sounds and tweens for as long as the component is enabled. Coin
 * landings and pay-outs meet in CoinLanded, which ticks, punches the counter and hands the amount
 * to FloatText. FloatText either adds to the text still showing or makes a new one, and PlayTally
 * then restarts its animation from stored rest values. The punch and the shake likewise keep a
 * rest value, restored before a new run measures its own, so that interrupted effects do not
 * accumulate.
 */
#include "fx/GameFeel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Saturating.h"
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

namespace {
constexpr float kFigureWidth = 0.7f;  // of the font size, a bold digit's advance
}  // namespace

void GameFeel::OnEnable() {
    MoveToUI::Landed.Add(this, &GameFeel::CoinLanded);
    MainManager::Paid.Add(this, &GameFeel::Paid);
    DrillManager::Grinding.Add(this, &GameFeel::Grinding);
    DrillManager::CellBroken.Add(this, &GameFeel::CellBroken);
    MainManager::Purchased.Add(this, &GameFeel::Purchased);
    AquariumFishSwimming::Arrived.Add(this, &GameFeel::TankFishArrived);
}

void GameFeel::OnDisable() {
    MoveToUI::Landed.Remove(this, &GameFeel::CoinLanded);
    MainManager::Paid.Remove(this, &GameFeel::Paid);
    DrillManager::Grinding.Remove(this, &GameFeel::Grinding);
    DrillManager::CellBroken.Remove(this, &GameFeel::CellBroken);
    MainManager::Purchased.Remove(this, &GameFeel::Purchased);
    AquariumFishSwimming::Arrived.Remove(this, &GameFeel::TankFishArrived);
    // Grinding can no longer deliver its off signal once unsubscribed, so a drill sound still
    // running is stopped here.
    if (drill) drill->Stop();
}

void GameFeel::CoinLanded(tide::RectTransform& counter, int money) {
    if (coinTick) coinTick->Play();
    Punch(counter.sceneObject());
    FloatText(counter, money);
}

void GameFeel::Paid(int money) {
    if (tide::RectTransform* counter = moneyCounter.get()) CoinLanded(*counter, money);
}

// A quick swell and settle; a coin landing mid-punch starts it again from the counter's own size.
void GameFeel::Punch(tide::SceneObject& counter) {
    // A killed punch leaves its counter part-way through the swell. Restoring the old rest scale
    // first matters because the next lines measure it: otherwise quick coins would each take a
    // swollen size as rest and the counter would keep growing. The earlier punch may belong to a
    // different counter, hence punched_.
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
    tide::RectTransform& host = floatingTextOn ? *floatingTextOn : counter;
    tide::RectTransform* tally = tally_.get();
    // Joining needs a text that still exists, a live sequence and the same parent. A gain meant
    // for another host gets its own text, and the tally fields then describe that newer one.
    if (tally && tallyTween_ && tally->transform().parent() == &host.transform()) {
        tallyMoney_ = SaturatingAdd(tallyMoney_, money);
        ++tallyGains_;
        PlayTally();
        return;
    }
    // A pooled copy, so that a game's stream of them reuses the same few.
    tide::SceneObject& text = tide::InstantiatePooled(floatingText, &host.transform());
    auto* label = text.GetComponent<tide::Label>();
    auto* rect = text.GetComponent<tide::RectTransform>();
    if (!label || !rect) {
        tide::Log::Error("{}: floatingText needs a Label and a RectTransform", DebugName());
        tide::Destroy(text);
        return;
    }
    // Position, font size and scale are taken before PlayTally alters them. Later gains reuse
    // these values instead of measuring a text that is already raised, enlarged or mid-pop.
    floatStart_ = rect->anchoredPosition;
    tallyFont_ = label->fontSize;
    tallyScale_ = text.transform.localScale();
    tally_ = tide::Ref(rect);
    tallyMoney_ = money;
    // Counts only the gains added after the first, so a fresh text starts at its plain font size.
    tallyGains_ = 0;
    PlayTally();
}

void GameFeel::PlayTally() {
    // The old sequence has to end without completing, because its completion destroys the very
    // text that is reused below.
    tallyTween_.Kill();
    tide::RectTransform* rect = tally_.get();
    tide::SceneObject& text = rect->sceneObject();
    if (auto* label = text.GetComponent<tide::Label>()) {
        label->text = "+" + std::to_string(tallyMoney_);
        // With the defaults, three added gains give 1 + 0.03 * 3 = 1.09, and the cap of 1.15 is
        // reached at the fifth. A growMost below 1 counts as 1, so the cap never shrinks the text.
        const float grow = std::min(1 + growStep * static_cast<float>(tallyGains_), std::max(growMost, 1.0f));
        const float grown = tallyFont_ * grow;
        // A long sum shrinks to stay inside its rectangle, clear of the counters beside it: a bold
        // figure is about 0.7 of its size wide.
        const float fits = rect->sizeDelta.x / (kFigureWidth * static_cast<float>(label->text.size()));
        // For example, \"+1250\" has five characters, so in a rectangle 140 wide it fits at 140 /
        // (0.7 * 5) = 40. A width of zero or less gives no usable limit, and the grown size is
        // used as it is.
        label->fontSize = rect->sizeDelta.x > 0 ? std::min(grown, fits) : grown;
        // A gain may arrive during the fade, so full opacity is restored.
        label->color.a = 1;
    }
    // The pop swells from whatever size a pop cut short left, so gains in quick succession do not jitter.
    rect->anchoredPosition = floatStart_;
    const float pop = 0.06f, settle = 0.14f;
    tide::Sequence s = tide::Tweens().NewSequence();
    s.Append(tide::Tweens().Scale(text, tallyScale_ * punchScale, pop).SetEase(tide::Ease::OutQuad));
    s.Append(tide::Tweens().Scale(text, tallyScale_, settle).SetEase(tide::Ease::OutBack));
    // holdTime includes the pop and settle: 0.35 leaves 0.15 s of waiting. A holdTime shorter than
    // 0.2 s gives no wait, never a negative interval.
    s.AppendInterval(std::max(holdTime - pop - settle, 0.0f));
    // Three small captures, so the step is held without an allocation.
    const float from = floatStart_.y, to = floatStart_.y + floatHeight;
    s.Append(tide::Tweens()
                 .Value(0, 1, floatTime,
                        [r = tide::Ref(rect), from, to](float t) {
                            if (!r) return;
                            r->anchoredPosition.y = from + (to - from) * t;
                            // Squaring keeps the figure readable early in its rise: at t = 0.5 it
                            // is half-way up and still 0.75 opaque.
                            if (auto* l = r->GetComponent<tide::Label>()) l->color.a = 1 - t * t;
                        })
                 .SetEase(tide::Ease::OutQuad));
    s.SetLink(text);
    s.OnComplete([t = tide::Ref(&text)] {
        if (t) tide::Destroy(*t);
    });
    tallyTween_ = s;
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
    // Rest and size are copied into the tween, so changing shakeSize affects the next shake, not
    // the running one.
    const float size = shakeSize;
    shake_ = tide::Tweens()
                 .Value(0, 1, shakeTime,
                        [c = tide::Ref(camera), rest, size](float t) {
                            if (!c) return;
                            // The swing shrinks linearly to nothing: a size of 0.12 is down to
                            // 0.06 at t = 0.5. The differing sine and cosine rates keep x and y
                            // from moving in step, and z stays at rest.
                            const float fade = size * (1 - t);
                            c->transform.SetLocalPosition(
                                rest + glm::vec3(std::sin(t * 61.0f) * fade, std::cos(t * 47.0f) * fade, 0));
                        })
                 .SetLink(*camera)
                 .OnComplete([c = tide::Ref(camera), rest] {
                     // Completing the shake early also relies on this to put the camera back
                     // exactly.
                     if (c) c->transform.SetLocalPosition(rest);
                 });
}

TIDE_COMPONENT(GameFeel)

}  // namespace raft
