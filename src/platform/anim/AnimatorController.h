#pragma once
// The state machine an Animator runs, declared as a data asset:
//
//   "Player": {"type": "AnimatorController",
//     "parameters": [{"name": "speed", "type": "Float"}, {"name": "doFlip", "type": "Trigger"}],
//     "states": [{"name": "Idle", "clip": "@asset:Idle"}, {"name": "Flip", "clip": "@asset:Flip", "speed": 2}],
//     "defaultState": "Idle",
//     "transitions": [{"from": "Idle", "to": "Flip", "duration": 0.1,
//                      "conditions": [{"parameter": "doFlip", "mode": "If"}]},
//                     {"from": "Flip", "to": "Idle", "hasExitTime": true, "exitTime": 1}]}
//
// A transition with an empty "from" leaves any state except its own target. Conditions all hold for
// the transition to fire: If / IfNot test a bool or trigger; Greater / Less a float or int against the
// threshold; Equals / NotEqual an int. With hasExitTime it also waits until the state has played
// exitTime of its length (normalised, counted from entering the state). "duration" is the cross-fade
// in seconds.
//
// AnimatorOverrideController wraps a controller and puts other clips into its clip slots: a slot is
// named after the clip the controller's states use (its asset name), and every state using that clip
// plays the replacement instead.

#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/reflect/Asset.h"
#include "platform/reflect/Enum.h"

namespace tide {

enum class ParameterType { Float, Int, Bool, Trigger };
TIDE_ENUM(ParameterType, Float, Int, Bool, Trigger)

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
TIDE_ENUM(ConditionMode, If, IfNot, Greater, Less, Equals, NotEqual)

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
    template <class B>
    static void Describe(B& b) {
        b.Field("name", &AnimatorParameter::name);
        b.Field("type", &AnimatorParameter::type);
        b.Field("defaultFloat", &AnimatorParameter::defaultFloat);
        b.Field("defaultInt", &AnimatorParameter::defaultInt);
        b.Field("defaultBool", &AnimatorParameter::defaultBool);
    }
};

struct TransitionCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
    template <class B>
    static void Describe(B& b) {
        b.Field("parameter", &TransitionCondition::parameter);
        b.Field("mode", &TransitionCondition::mode);
        b.Field("threshold", &TransitionCondition::threshold);
    }
};

struct AnimatorState {
    std::string name;
    AssetRef<AnimationClip> clip;
    float speed = 1;
    template <class B>
    static void Describe(B& b) {
        b.Field("name", &AnimatorState::name);
        b.Field("clip", &AnimatorState::clip);
        b.Field("speed", &AnimatorState::speed);
    }
};

struct AnimatorTransition {
    std::string from;  // empty: any state
    std::string to;
    std::vector<TransitionCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0.1f;
    template <class B>
    static void Describe(B& b) {
        b.Field("from", &AnimatorTransition::from);
        b.Field("to", &AnimatorTransition::to);
        b.Field("conditions", &AnimatorTransition::conditions);
        b.Field("hasExitTime", &AnimatorTransition::hasExitTime);
        b.Field("exitTime", &AnimatorTransition::exitTime);
        b.Field("duration", &AnimatorTransition::duration);
    }
};

struct AnimatorController : Asset {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // empty: the first state

    // Index, or -1.
    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;
    int DefaultStateIndex() const;
    // A clip slot: the name of a clip some state uses.
    bool HasSlot(std::string_view slot) const;

    template <class B>
    static void Describe(B& b) {
        b.Field("parameters", &AnimatorController::parameters);
        b.Field("states", &AnimatorController::states);
        b.Field("transitions", &AnimatorController::transitions);
        b.Field("defaultState", &AnimatorController::defaultState);
    }
};

struct ClipOverride {
    std::string slot;
    AssetRef<AnimationClip> clip;
    template <class B>
    static void Describe(B& b) {
        b.Field("slot", &ClipOverride::slot);
        b.Field("clip", &ClipOverride::clip);
    }
};

struct AnimatorOverrideController : Asset {
    AssetRef<AnimatorController> controller;
    std::vector<ClipOverride> overrides;

    // Puts `clip` into the slot (null empties it). A slot the controller does not have logs a warning
    // and changes nothing; false then.
    bool SetClip(std::string_view slot, AssetRef<AnimationClip> clip);
    // What fills the slot now, or null.
    const AnimationClip* GetClip(std::string_view slot) const;
    // The clip to play for a state whose own clip is `original`.
    const AssetRef<AnimationClip>& Resolve(const AssetRef<AnimationClip>& original) const;

    template <class B>
    static void Describe(B& b) {
        b.Field("controller", &AnimatorOverrideController::controller);
        b.Field("overrides", &AnimatorOverrideController::overrides);
    }
};

}  // namespace tide
