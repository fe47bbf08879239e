#pragma once
// The first-time guide. On a new game a hand shows the drag (press and slide) over the raft until the
// character has walked a few steps (a press alone nudges it by a hair: that is no walk), then slides
// toward the sea until the dive; the hand is put away while a finger is down. Underwater a hint says
// how to catch fish until the player first steers or catches one; it waits for the submarine to take
// the steering (the character is still jumping into the sea before that). Back on the raft each station's
// marker shows as its stage of the raft's growth comes due (stationMarkers[i] at stage i + 1: the sale
// first). A step once done never shows again: the step reached is kept in the stored settings
// ("guide.step": 0 walk, 1 sea, 2 fish, 3 done). A game already past its first stage starts done.
// Hints name the input in use: a finger on a touch screen, the mouse on a desktop.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/anim/Tween.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Label.h"
#include "progression/OnboardingManager.h"

namespace raft {

class FirstTimeGuide : public tide::Behaviour {
public:
    static constexpr const char* kStepKey = "guide.step";
    enum Step { Walk = 0, Sea = 1, Fish = 2, Done = 3 };

    tide::Ref<tide::SceneObject> hand;  // a HUD element; its anchored position is animated
    tide::Ref<tide::SceneObject> hintBox;
    tide::Ref<tide::Label> hint;
    tide::Ref<OnboardingManager> onboarding;
    tide::Ref<tide::SceneObject> walker;  // the character whose first walk ends the walk step
    tide::Ref<tide::Behaviour> steering;  // the submarine's steering: under water the fish step waits for it
    std::vector<tide::Ref<tide::SceneObject>> stationMarkers;
    int step = Walk;

    template <class B>
    static void Describe(B& b) {
        b.Field("hand", &FirstTimeGuide::hand).Required();
        b.Field("hintBox", &FirstTimeGuide::hintBox).Required();
        b.Field("hint", &FirstTimeGuide::hint).Required();
        b.Field("onboarding", &FirstTimeGuide::onboarding).Required();
        b.Field("walker", &FirstTimeGuide::walker).Required();
        b.Field("steering", &FirstTimeGuide::steering);
        b.Field("stationMarkers", &FirstTimeGuide::stationMarkers);
        b.Field("step", &FirstTimeGuide::step);
    }

    // The words for the input in use.
    static std::string DragWords();

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Joystick(glm::vec2 direction, bool firstTouch);
    void FollowWalk();
    void Underwater();
    void OnRaft();
    void Caught();
    // Under water with the submarine steering (not yet while the character jumps in).
    bool Steering() const;
    void Reach(int next);
    void Show();
    void ShowHand();
    void Slide(glm::vec2 from, glm::vec2 to);

    static constexpr float kSteerSeconds = 0.5f;  // of steering under water that ends the fish step
    static constexpr float kWalkMetres = 0.3f;    // walked on the raft with a finger down: the walk step
    bool underwater_ = false;
    bool steering_ = false;  // Steering() as last shown
    bool touching_ = false;
    float steered_ = 0;
    float walked_ = 0;
    glm::vec3 walkerWas_{0};
    int shownStage_ = -1;
    tide::Tween slide_;
};

}  // namespace raft
