#include "progression/FirstTimeGuide.h"

#include <glm/geometric.hpp>

#include "control/JoystickControler.h"
#include "core/TriggerOnRaft.h"
#include "core/TriggerUnderwater.h"
#include "inventory/InventorySystem.h"
#include "platform/input/Input.h"
#include "platform/runtime/Time.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/storage/SettingsSystem.h"
#include "platform/ui/RectTransform.h"

namespace raft {

std::string FirstTimeGuide::DragWords() {
    return tide::Input::Current().touchScreen ? "Drag your finger" : "Drag the mouse";
}

void FirstTimeGuide::OnEnable() {
    JoystickControler::GetJoystick.Add(this, &FirstTimeGuide::Joystick);
    TriggerUnderwater::Underwater.Add(this, &FirstTimeGuide::Underwater);
    TriggerOnRaft::OnRaft.Add(this, &FirstTimeGuide::OnRaft);
    InventorySystem::OnElementAdded.Add(this, &FirstTimeGuide::Caught);
}

void FirstTimeGuide::OnDisable() {
    JoystickControler::GetJoystick.Remove(this, &FirstTimeGuide::Joystick);
    TriggerUnderwater::Underwater.Remove(this, &FirstTimeGuide::Underwater);
    TriggerOnRaft::OnRaft.Remove(this, &FirstTimeGuide::OnRaft);
    InventorySystem::OnElementAdded.Remove(this, &FirstTimeGuide::Caught);
    slide_.Kill();
}

// After the save is loaded: the raft's stage says whether this is a new game.
void FirstTimeGuide::Start() {
    if (tide::HasSettings()) step = tide::Settings().GetInt(kStepKey, Walk);
    if (onboarding && onboarding->lvlOfUnlock > 0) step = Done;
    step = std::clamp(step, static_cast<int>(Walk), static_cast<int>(Done));
    if (walker) walkerWas_ = walker->transform.position();
    Show();
}

void FirstTimeGuide::Update() {
    FollowWalk();
    if (Steering() != steering_) Show();
    // Each station's marker as its stage comes due, once the part it stands on shows (not over the
    // empty sea while the camera waits for it); the unlock that completes the stage hides it.
    const int stage = onboarding ? onboarding->lvlOfUnlock : 0;
    if (stage == shownStage_ || (onboarding && onboarding->Revealing())) return;
    shownStage_ = stage;
    const int marker = stage - 1;
    if (marker >= 0 && marker < static_cast<int>(stationMarkers.size()))
        if (tide::SceneObject* m = stationMarkers[marker].get()) m->SetActive(true);
}

// A drag step is learnt at the first real drag (a press alone nudges the knob for a frame or two): on
// the raft, once the character has walked a little (FollowWalk); under water, steering for a moment.
// The hint about fish has then been done, whether or not a fish is touched yet.
void FirstTimeGuide::Joystick(glm::vec2 direction, bool firstTouch) {
    const bool touching = direction != glm::vec2(0.0f);
    if (touching != touching_) {
        touching_ = touching;
        ShowHand();
    }
    if (glm::length(direction) <= 0.3f) return;
    if (step == Fish && Steering() && !firstTouch) {
        steered_ += tide::Time::deltaTime();
        if (steered_ >= kSteerSeconds) Reach(Done);
    }
}

// Only the way walked with a finger down counts: the game moving the character (a return to the raft)
// is no walk.
void FirstTimeGuide::FollowWalk() {
    if (step != Walk || underwater_ || !walker) return;
    const glm::vec3 at = walker->transform.position();
    if (touching_) walked_ += glm::length(glm::vec2(at.x - walkerWas_.x, at.z - walkerWas_.z));
    walkerWas_ = at;
    if (walked_ >= kWalkMetres) Reach(Sea);
}

void FirstTimeGuide::Underwater() {
    underwater_ = true;
    if (step == Walk || step == Sea) Reach(Fish);
    Show();
}

void FirstTimeGuide::OnRaft() {
    underwater_ = false;
    Show();
}

bool FirstTimeGuide::Steering() const {
    return underwater_ && (!steering || steering->isActiveAndEnabled());
}

void FirstTimeGuide::Caught() {
    if (step == Fish) Reach(Done);
}

void FirstTimeGuide::Reach(int next) {
    step = next;
    if (tide::HasSettings()) tide::Settings().SetInt(kStepKey, step);
    Show();
}

void FirstTimeGuide::Show() {
    const bool onRaftStep = !underwater_ && (step == Walk || step == Sea);
    steering_ = Steering();
    const bool fishStep = steering_ && step == Fish;
    ShowHand();
    hintBox->SetActive(onRaftStep || fishStep);
    slide_.Kill();
    if (step == Walk && onRaftStep) {
        hint->text = DragWords() + " to walk";
        Slide({-160, -120}, {160, -120});
    } else if (step == Sea && onRaftStep) {
        hint->text = "Walk into the sea to dive";
        Slide({0, -200}, {0, -560});
    } else if (fishStep) {
        hint->text = DragWords() + " to touch fish";
    }
}

// Put away while a finger is down: the player is at it, and the hand would sit on the joystick.
void FirstTimeGuide::ShowHand() {
    hand->SetActive(!underwater_ && (step == Walk || step == Sea) && !touching_);
}

// The hand presses, slides from `from` to `to`, lifts, and starts again, while its step is shown.
void FirstTimeGuide::Slide(glm::vec2 from, glm::vec2 to) {
    auto* rect = hand->GetComponent<tide::RectTransform>();
    if (!rect) return;
    rect->anchoredPosition = from;
    const tide::Ref<tide::RectTransform> r(rect);
    tide::Sequence s = tide::Tweens().NewSequence();
    s.AppendCallback([r, from] {
        if (r) r->anchoredPosition = from;
    });
    s.AppendInterval(0.35f);
    s.Append(tide::Tweens()
                 .Value(0, 1, 1.0f, [r, from, to](float t) {
                     if (r) r->anchoredPosition = from + (to - from) * t;
                 })
                 .SetEase(tide::Ease::InOutSine));
    s.AppendInterval(0.35f);
    s.SetLoops(-1);
    s.SetLink(sceneObject());
    slide_ = s;
}

TIDE_COMPONENT(FirstTimeGuide)

}  // namespace raft
