#pragma once
// Animator: runs an AnimatorController (anim/AnimatorController.h) on its object's descendants.
//
// Each animation pass (anim/AnimationSystem.h) it advances the current state's time by the frame time
// x `speed` x the state's speed, then tests transitions (any-state ones first, then the current
// state's, in file order; none while a cross-fade runs), then writes the pose. Firing a transition
// consumes the triggers its conditions test; a trigger nothing consumes stays set until one does or
// ResetTrigger clears it.
//
// A cross-fade blends from the pose the animated transforms had when it began to the new state's pose,
// over its length; the new state is the current one from the start (its name, time and info are
// what currentState() reports), and cross-fading to the current state restarts it. CrossFade takes
// the length as a fraction of the current state's clip length, CrossFadeInFixedTime in seconds.
//
// Parameters are reached by name. A name the controller lacks, or a call of the wrong type (SetFloat
// on a bool), logs one warning per animator and name, and changes nothing; reads then give 0 / false.
//
// Clip overrides: SetOverrideController installs an AnimatorOverrideController; states then play the
// clip in their clip's slot, from the next pass on.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/AnimatorController.h"
#include "platform/reflect/Asset.h"
#include "platform/scene/Ref.h"

namespace tide {

class SceneObject;

class Animator : public AnimatedBehaviour {
public:
    AssetRef<AnimatorController> controller;
    float speed = 1;  // playback speed of the whole machine

    template <class B>
    static void Describe(B& b) {
        b.Field("controller", &Animator::controller);
        b.Field("speed", &Animator::speed);
    }

    // Parameters.
    void SetFloat(std::string_view name, float value);
    void SetInt(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name);
    int GetInt(std::string_view name);
    bool GetBool(std::string_view name);
    // Whether a trigger is set and not yet consumed.
    bool GetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    // States. An unknown state name warns once and changes nothing.
    void Play(std::string_view state, float normalizedTime = 0);
    void CrossFade(std::string_view state, float normalizedDuration);
    void CrossFadeInFixedTime(std::string_view state, float seconds);
    bool isInTransition() const { return fadeLength_ > 0 && fadeElapsed_ < fadeLength_; }

    struct StateInfo {
        std::string name;          // empty without a controller or states
        float time = 0;            // seconds since the state was entered, in state time
        float length = 0;          // of the clip it plays
        float normalizedTime = 0;  // time / length: past 1 once a looping clip has wrapped
        float speed = 1;
        bool IsName(std::string_view n) const { return !name.empty() && name == n; }
    };
    StateInfo currentState();

    // Clip overrides: null removes them. An override wrapping another controller than `controller`
    // logs an error and is not installed.
    void SetOverrideController(AssetRef<AnimatorOverrideController> overrides);
    const AssetRef<AnimatorOverrideController>& overrideController() const { return overrides_; }
    // The clip the current state plays now (after overrides), or null.
    const AnimationClip* currentClip();

    void Awake() override;
    void Animate(float dt) override;

private:
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Snapshot {
        Ref<SceneObject> target;
        AnimatedProperty property;
        glm::vec3 v{0};
        glm::quat q{1, 0, 0, 0};
    };

    // Builds the parameters and enters the default state when the controller is new to it.
    bool Bind();
    int Parameter(std::string_view name, ParameterType type, const char* call);
    bool Holds(const TransitionCondition& c) const;
    bool TryTransitions();
    void Enter(int state, float fadeSeconds);
    const AssetRef<AnimationClip>& ClipOf(int state) const;
    void ApplyPose();
    void Bindings(const AssetRef<AnimationClip>& clip);
    void WarnOnce(const std::string& key, const std::string& text);

    const AnimatorController* bound_ = nullptr;
    std::shared_ptr<AnimatorController> keep_;  // keeps bound_ from being reused by another asset
    AssetRef<AnimatorOverrideController> overrides_;
    std::vector<Value> values_;
    int state_ = -1;
    float time_ = 0;
    float fadeLength_ = 0;
    float fadeElapsed_ = 0;
    std::vector<Snapshot> fadeFrom_;
    AssetRef<AnimationClip> boundClip_;
    std::vector<Ref<SceneObject>> targets_;  // per curve of boundClip_
    std::vector<std::string> warned_;
};

}  // namespace tide
