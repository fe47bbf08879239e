#pragma once
// The game's moments heard and felt, on the game's own announcements: each coin that lands on a
// counter ticks (the pitch climbing through a sale), punches the counter and floats its "+N" up
// from it; a pile's pay-out, which lands no coin, does the same on the money counter. A coin
// landing while the last "+N" is still showing adds to it instead: the figure pops, grows a little,
// starts again from the counter and waits there while more land, so a sale reads as one climbing
// sum rather than a smudge of overlapping numbers. A purchase rings; a fish landing in the aquarium
// splashes; the drill grinds while it works; a rock burst bangs and shakes the camera. The sounds
// are the scene's SoundPlayers; the motion is tweens, nothing moved by hand each frame.

#include <glm/vec3.hpp>

#include "platform/anim/Tween.h"
#include "platform/reflect/TemplateRef.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/SoundPlayer.h"
#include "platform/ui/RectTransform.h"

namespace raft {

class GameFeel : public tide::Behaviour {
public:
    tide::Ref<tide::SoundPlayer> coinTick;
    tide::Ref<tide::SoundPlayer> drill;
    tide::Ref<tide::SoundPlayer> rockBurst;
    tide::Ref<tide::SoundPlayer> purchase;
    tide::Ref<tide::SoundPlayer> tankFish;  // a fish lands in the aquarium
    tide::TemplateRef floatingText;            // a Label; "+N" is written on a copy over the counter
    tide::Ref<tide::RectTransform> moneyCounter;  // where a pile's pay-out shows, as its coins would
    // What the "+N" copies sit on, when not the counter itself: the counter's badge, so that the
    // counter's punch does not carry them with it.
    tide::Ref<tide::RectTransform> floatingTextOn;
    tide::Ref<tide::SceneObject> shakeCamera;  // its local position shakes on a burst
    float punchScale = 1.2f;
    float floatHeight = 140;  // canvas units
    float floatTime = 0.7f;
    float holdTime = 0.35f;   // a "+N" waits by the counter this long after each gain before it floats
    float growStep = 0.03f;   // of its font size per gain added to a "+N"
    float growMost = 1.15f;   // the largest it grows to: a sale's sum still fits between the counters
    float shakeSize = 0.12f;
    float shakeTime = 0.3f;

    template <class B>
    static void Describe(B& b) {
        b.Field("coinTick", &GameFeel::coinTick);
        b.Field("drill", &GameFeel::drill);
        b.Field("rockBurst", &GameFeel::rockBurst);
        b.Field("purchase", &GameFeel::purchase);
        b.Field("tankFish", &GameFeel::tankFish);
        b.Field("floatingText", &GameFeel::floatingText);
        b.Field("moneyCounter", &GameFeel::moneyCounter);
        b.Field("floatingTextOn", &GameFeel::floatingTextOn);
        b.Field("shakeCamera", &GameFeel::shakeCamera);
        b.Field("punchScale", &GameFeel::punchScale);
        b.Field("floatHeight", &GameFeel::floatHeight);
        b.Field("floatTime", &GameFeel::floatTime);
        b.Field("holdTime", &GameFeel::holdTime);
        b.Field("growStep", &GameFeel::growStep);
        b.Field("growMost", &GameFeel::growMost);
        b.Field("shakeSize", &GameFeel::shakeSize);
        b.Field("shakeTime", &GameFeel::shakeTime);
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    void CoinLanded(tide::RectTransform& counter, int money);
    void Paid(int money);
    void Grinding(bool on);
    void CellBroken(glm::vec3 where);
    void Purchased();
    void TankFishArrived();
    void Punch(tide::SceneObject& counter);
    void FloatText(tide::RectTransform& counter, int money);
    // Pops the newest "+N" by its counter, holds it there, then floats and fades it away.
    void PlayTally();

    tide::Tween punch_;
    tide::Ref<tide::SceneObject> punched_;
    glm::vec3 punchRest_{1};
    tide::Tween shake_;
    glm::vec3 shakeRest_{0};
    glm::vec2 floatStart_{0};  // where a floating text starts: its template's place
    // The newest "+N", which later gains join while it shows.
    tide::Ref<tide::RectTransform> tally_;
    tide::Tween tallyTween_;
    int tallyMoney_ = 0;
    int tallyGains_ = 0;
    float tallyFont_ = 0;      // its template's font size
    glm::vec3 tallyScale_{1};  // its template's scale
};

}  // namespace raft
