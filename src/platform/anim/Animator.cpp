/*
 * Plays one state of a controller at a time and writes its clip's values to transforms, blending
 * when states change. Calls such as Play, SetFloat and Animate go through Bind first, which
 * notices a changed controller and resets parameters, state and fade. Animate moves the state's
 * clock, then either advances a running fade or looks for a transition, and ApplyPose writes the
 * result. Names are looked up as indexes into the bound controller's lists; values_ runs parallel
 * to its parameters, and targets_ to the curves of the clip in boundClip_.
 */
#include "platform/anim/Animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

#include "platform/log/Log.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {
namespace {

const char* TypeName(ParameterType t) {
    switch (t) {
        case ParameterType::Float:
            return "float";
        case ParameterType::Int:
            return "int";
        case ParameterType::Bool:
            return "bool";
        case ParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

std::string ParameterNames(const AnimatorController& c) {
    if (c.parameters.empty()) return "none";
    std::string out;
    for (const auto& p : c.parameters) {
        if (!out.empty()) out += ", ";
        out += p.name;
    }
    return out;
}

// Keeps NaN and infinity out of the clock and the fade lengths; once added to time_, such a value
// would stay there on later frames.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

std::string Named(const Asset* a) {
    if (!a) return "(none)";
    return a->name().empty() ? std::string("(unnamed)") : "'" + a->name() + "'";
}

// Times count as reached within this much, as routine waits do.
constexpr float kSlack = 1e-6f;

}  // namespace

// Binding here reports a controller's bad names at start and not at the first use.
void Animator::Awake() { Bind(); }

// Bind does not clear warned_, so a key stays silent after a controller change too. States and
// clip paths get a prefix while parameters use the bare name, so a state and a parameter both
// called "Run" warn separately.
void Animator::WarnOnce(const std::string& key, const std::string& text) {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    Log::Warning("{}: {}", DebugName(), text);
}

bool Animator::Bind() {
    AnimatorController* c = controller.get();
    if (!c) {
        // Forgetting bound_ makes a controller assigned later count as a change, even if it is the
        // same one, so it starts over from its defaults.
        bound_ = nullptr;
        keep_.reset();
        state_ = -1;
        return false;
    }
    if (c == bound_) return true;
    bound_ = c;
    // bound_ is a plain pointer. This share keeps the controller alive when the field is pointed
    // elsewhere before the next Bind, and so keeps its address from being reused, which would fool
    // the comparison above.
    keep_ = controller.shared();
    values_.assign(c->parameters.size(), Value{});
    for (std::size_t i = 0; i < c->parameters.size(); ++i) {
        const auto& p = c->parameters[i];
        // A trigger starts unset even if its asset entry has defaultBool on; that default counts
        // for Bool parameters alone.
        values_[i] = {p.defaultFloat, p.defaultInt, p.type == ParameterType::Bool && p.defaultBool};
    }
    // These checks only report. The bad entries stay in the controller, and TryTransitions passes
    // over them on each try.
    for (const auto& t : c->transitions) {
        if (!t.from.empty() && c->FindState(t.from) < 0)
            WarnOnce("state:" + t.from,
                     fmt::format("controller '{}': a transition leaves state '{}', which it does not "
                                 "have",
                                 c->name(), t.from));
        if (c->FindState(t.to) < 0)
            WarnOnce("state:" + t.to,
                     fmt::format("controller '{}': a transition goes to state '{}', which it does not have; it never "
                                 "fires",
                                 c->name(), t.to));
        for (const auto& cond : t.conditions)
            if (c->FindParameter(cond.parameter) < 0)
                WarnOnce(cond.parameter, fmt::format("controller '{}': a transition tests parameter '{}', which it "
                                                     "does not have; it never fires",
                                                     c->name(), cond.parameter));
    }
    if (!c->defaultState.empty() && c->FindState(c->defaultState) < 0)
        WarnOnce("state:" + c->defaultState, fmt::format("controller '{}': default state '{}' is not one of its "
                                                         "states; starting in the first",
                                                         c->name(), c->defaultState));
    // SetOverrideController refuses a mismatch when an override is installed; this covers a
    // controller replaced afterwards.
    if (overrides_ && overrides_->controller.get() != c) {
        Log::Warning("{}: the controller changed, so the clip override '{}' made for the old one was removed",
                     DebugName(), overrides_->name());
        overrides_.Reset();
    }
    state_ = c->DefaultStateIndex();
    time_ = 0;
    fadeLength_ = fadeElapsed_ = 0;
    fadeFrom_.clear();
    // An empty boundClip_ makes the next ApplyPose look its targets up afresh.
    boundClip_.Reset();
    targets_.clear();
    return true;
}

// Shared gate of the typed accessors: gives an index into values_, or -1 after a warning when
// there is no controller, no such name or another type. Types must match exactly, so SetInt on a
// float parameter changes nothing.
int Animator::Parameter(std::string_view name, ParameterType type, const char* call) {
    if (!Bind()) {
        WarnOnce("", fmt::format("the animator has no controller; {}(\"{}\") did nothing", call, name));
        return -1;
    }
    const int i = bound_->FindParameter(name);
    if (i < 0) {
        WarnOnce(std::string(name), fmt::format("no animation parameter '{}' in controller '{}' ({} ignored); its "
                                                "parameters: {}",
                                                name, bound_->name(), call, ParameterNames(*bound_)));
        return -1;
    }
    const ParameterType actual = bound_->parameters[static_cast<std::size_t>(i)].type;
    if (actual != type) {
        WarnOnce(std::string(name), fmt::format("animation parameter '{}' is a {}, not a {} ({} ignored)", name,
                                                TypeName(actual), TypeName(type), call));
        return -1;
    }
    return i;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Parameter(name, ParameterType::Float, "SetFloat"); i >= 0)
        values_[static_cast<std::size_t>(i)].f = value;
}
void Animator::SetInt(std::string_view name, int value) {
    if (int i = Parameter(name, ParameterType::Int, "SetInt"); i >= 0) values_[static_cast<std::size_t>(i)].i = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Parameter(name, ParameterType::Bool, "SetBool"); i >= 0) values_[static_cast<std::size_t>(i)].b = value;
}
// A trigger uses the bool slot and stays set until a fired transition that tests it, ResetTrigger
// or a controller change clears it. Setting it twice before then counts once.
void Animator::SetTrigger(std::string_view name) {
    if (int i = Parameter(name, ParameterType::Trigger, "SetTrigger"); i >= 0)
        values_[static_cast<std::size_t>(i)].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Parameter(name, ParameterType::Trigger, "ResetTrigger"); i >= 0)
        values_[static_cast<std::size_t>(i)].b = false;
}
float Animator::GetFloat(std::string_view name) {
    const int i = Parameter(name, ParameterType::Float, "GetFloat");
    return i >= 0 ? values_[static_cast<std::size_t>(i)].f : 0;
}
int Animator::GetInt(std::string_view name) {
    const int i = Parameter(name, ParameterType::Int, "GetInt");
    return i >= 0 ? values_[static_cast<std::size_t>(i)].i : 0;
}
bool Animator::GetBool(std::string_view name) {
    const int i = Parameter(name, ParameterType::Bool, "GetBool");
    return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}
bool Animator::GetTrigger(std::string_view name) {
    const int i = Parameter(name, ParameterType::Trigger, "GetTrigger");
    return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}
// Looks at the controller field directly, without Bind, so it changes nothing and gives no warning
// for an unknown name.
bool Animator::HasParameter(std::string_view name) const {
    const AnimatorController* c = controller.get();
    return c && c->FindParameter(name) >= 0;
}

// The clip a state plays once overrides are applied. An index out of range gives a static empty
// reference. The result may refer into the controller or the override, so don't hold it across a
// change of either.
const AssetRef<AnimationClip>& Animator::ClipOf(int state) const {
    static const AssetRef<AnimationClip> none;
    if (!bound_ || state < 0 || state >= static_cast<int>(bound_->states.size())) return none;
    const auto& own = bound_->states[static_cast<std::size_t>(state)].clip;
    return overrides_ ? overrides_->Resolve(own) : own;
}

const AnimationClip* Animator::currentClip() {
    Bind();
    return ClipOf(state_).get();
}

Animator::StateInfo Animator::currentState() {
    StateInfo info;
    if (!Bind() || state_ < 0) return info;
    const auto& s = bound_->states[static_cast<std::size_t>(state_)];
    info.name = s.name;
    info.time = time_;
    info.speed = s.speed;
    if (const AnimationClip* clip = ClipOf(state_).get()) info.length = clip->Length();
    // Not wrapped for looping clips: 5 s into a 2 s clip reads 2.5, so the whole part counts
    // finished loops. A length of zero gives 0 instead of a division by zero.
    info.normalizedTime = info.length > 0 ? time_ / info.length : 0;
    return info;
}

void Animator::SetOverrideController(AssetRef<AnimatorOverrideController> overrides) {
    // An empty override passes this check, which is how an installed one is removed.
    if (overrides && overrides->controller.get() != controller.get()) {
        Log::Error("{}: the clip override {} wraps controller {}, not this animator's {}; it was not installed",
                   DebugName(), Named(overrides.get()), Named(overrides->controller.get()), Named(controller.get()));
        return;
    }
    Bind();
    // State and time carry on. If the state now resolves to another clip, ApplyPose sees that it
    // differs from boundClip_ and looks the targets up again.
    overrides_ = std::move(overrides);
}

// Resolves the curves' paths when a clip is bound, so that posing needs no lookup by name each
// frame. targets_ gets one entry per curve, empty where the path finds nothing, so an index means
// the same curve in both lists. Children added or renamed later are not picked up until the next
// binding.
void Animator::Bindings(const AssetRef<AnimationClip>& clip) {
    boundClip_ = clip;
    targets_.assign(clip ? clip->curves.size() : 0, Ref<SceneObject>());
    if (!clip) return;
    for (std::size_t i = 0; i < clip->curves.size(); ++i) {
        const std::string& path = clip->curves[i].path;
        Transform* t = path.empty() ? &transform() : transform().Find(path);
        if (t)
            targets_[i] = Ref<SceneObject>(&t->sceneObject());
        else
            WarnOnce("path:" + path, fmt::format("clip '{}' animates '{}', which is not below the animator; that curve "
                                                 "is skipped",
                                                 clip->name(), path));
    }
}

// Makes `state` current from time 0. For a fade, the new clip is bound first because its curves
// decide what to save; whatever only the old clip moved stays where it is. The saved pose is
// frozen, so the old clip no longer advances during the fade.
void Animator::Enter(int state, float fadeSeconds) {
    fadeFrom_.clear();
    fadeLength_ = fadeElapsed_ = 0;
    if (fadeSeconds > 0 && state_ >= 0) {
        // Blend from the pose as it stands, which also makes a fade into the current state a restart.
        Bindings(ClipOf(state));
        for (std::size_t i = 0; i < targets_.size(); ++i) {
            SceneObject* o = targets_[i].get();
            if (!o) continue;
            Snapshot s{targets_[i], boundClip_->curves[i].property};
            // Read from the transform and not from the old clip, so a fade that interrupts another
            // starts at the half-blended pose without a jump.
            const Transform& t = o->transform;
            switch (s.property) {
                case AnimatedProperty::LocalPosition:
                    s.v = t.localPosition();
                    break;
                case AnimatedProperty::LocalRotation:
                    s.q = t.localRotation();
                    break;
                case AnimatedProperty::LocalScale:
                    s.v = t.localScale();
                    break;
            }
            fadeFrom_.push_back(s);
        }
        fadeLength_ = fadeSeconds;
    }
    state_ = state;
    time_ = 0;
}

void Animator::Play(std::string_view state, float normalizedTime) {
    if (!Bind()) {
        WarnOnce("", fmt::format("the animator has no controller; Play(\"{}\") did nothing", state));
        return;
    }
    const int i = bound_->FindState(state);
    if (i < 0) {
        WarnOnce("state:" + std::string(state),
                 fmt::format("no state '{}' in controller '{}'; Play ignored", state, bound_->name()));
        return;
    }
    Enter(i, 0);
    // Enter sets time_ to 0, so the offset must come after it. A normalizedTime of 0.25 in a 2 s
    // clip starts at 0.5 s.
    if (const AnimationClip* clip = ClipOf(i).get()) time_ = Finite(normalizedTime, 0) * clip->Length();
}

void Animator::CrossFade(std::string_view state, float normalizedDuration) {
    if (!Bind()) {
        WarnOnce("", fmt::format("the animator has no controller; CrossFade(\"{}\") did nothing", state));
        return;
    }
    const int i = bound_->FindState(state);
    if (i < 0) {
        WarnOnce("state:" + std::string(state),
                 fmt::format("no state '{}' in controller '{}'; CrossFade ignored", state, bound_->name()));
        return;
    }
    // The duration is a share of the clip being left, not of the one entered: 0.25 while leaving a
    // 2 s clip fades for 0.5 s. Leaving a state without a clip gives length 0 and therefore a cut.
    const AnimationClip* from = ClipOf(state_ >= 0 ? state_ : i).get();
    const float length = from ? from->Length() : 0;
    Enter(i, std::max(Finite(normalizedDuration, 0), 0.0f) * length);
}

void Animator::CrossFadeInFixedTime(std::string_view state, float seconds) {
    if (!Bind()) {
        WarnOnce("", fmt::format("the animator has no controller; CrossFadeInFixedTime(\"{}\") did nothing", state));
        return;
    }
    const int i = bound_->FindState(state);
    if (i < 0) {
        WarnOnce("state:" + std::string(state),
                 fmt::format("no state '{}' in controller '{}'; CrossFadeInFixedTime ignored", state, bound_->name()));
        return;
    }
    // A negative or non-finite duration becomes 0, which Enter treats as a cut.
    Enter(i, std::max(Finite(seconds, 0), 0.0f));
}

// Each parameter type answers to its own modes; a mismatch, such as Greater on a Bool, is false
// and so blocks the transition. Uses bound_ unchecked, so Bind must have succeeded before.
bool Animator::Holds(const TransitionCondition& c) const {
    const int i = bound_->FindParameter(c.parameter);
    if (i < 0) return false;
    const ParameterType type = bound_->parameters[static_cast<std::size_t>(i)].type;
    const Value& v = values_[static_cast<std::size_t>(i)];
    switch (type) {
        case ParameterType::Float:
            if (c.mode == ConditionMode::Greater) return v.f > c.threshold;
            if (c.mode == ConditionMode::Less) return v.f < c.threshold;
            return false;
        case ParameterType::Int: {
            // Thresholds are floats, so the int is compared as one; whole numbers stay exact up to
            // 16,777,216.
            const float x = static_cast<float>(v.i);
            switch (c.mode) {
                case ConditionMode::Greater:
                    return x > c.threshold;
                case ConditionMode::Less:
                    return x < c.threshold;
                case ConditionMode::Equals:
                    return x == c.threshold;
                case ConditionMode::NotEqual:
                    return x != c.threshold;
                default:
                    return false;
            }
        }
        case ParameterType::Bool:
        case ParameterType::Trigger:
            if (c.mode == ConditionMode::If) return v.b;
            if (c.mode == ConditionMode::IfNot) return !v.b;
            return false;
    }
    return false;
}

// Fires at most one transition per call. The first pass tries those with an empty `from`, the
// second those leaving the current state, each in list order, so a transition from any state wins
// even when it is listed later.
bool Animator::TryTransitions() {
    const std::string& current = bound_->states[static_cast<std::size_t>(state_)].name;
    const AnimationClip* clip = ClipOf(state_).get();
    const float length = clip ? clip->Length() : 0;
    const float normalizedTime = length > 0 ? time_ / length : 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& t : bound_->transitions) {
            const bool any = t.from.empty();
            if (pass == 0 ? !any : (any || t.from != current)) continue;
            const int to = bound_->FindState(t.to);
            // A transition from any state may not lead into the current one; otherwise a condition
            // that stays true would restart the state again and again. One that names the current
            // state as its `from` may still lead back to it.
            if (to < 0 || (any && to == state_)) continue;
            // Exit time counts in clip lengths and is not wrapped: 0.75 in a 2 s clip is reached
            // at 1.5 s and stays reached in later loops. Without a clip the normalized time is 0,
            // so an exit time above the slack is not reached.
            if (t.hasExitTime && normalizedTime + kSlack < t.exitTime) continue;
            if (!std::all_of(t.conditions.begin(), t.conditions.end(), [&](const auto& c) { return Holds(c); }))
                continue;
            // Triggers are used up only once the transition is sure to fire, so a failed condition
            // leaves them set for a later try. The index needs no check, as Holds has already
            // turned down unknown parameters.
            for (const auto& c : t.conditions) {
                const int p = bound_->FindParameter(c.parameter);
                if (bound_->parameters[static_cast<std::size_t>(p)].type == ParameterType::Trigger)
                    values_[static_cast<std::size_t>(p)].b = false;
            }
            Enter(to, std::max(Finite(t.duration, 0), 0.0f));
            return true;
        }
    }
    return false;
}

void Animator::Animate(float dt) {
    if (!Bind() || state_ < 0) return;
    // A negative, NaN or infinite step counts as 0: the clock stands still, but transitions and
    // the pose are still handled.
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    const float stateSpeed = Finite(bound_->states[static_cast<std::size_t>(state_)].speed, 1);
    time_ += dt * Finite(speed, 1) * stateSpeed;
    if (isInTransition()) {
        // The fade follows the animator's speed but not the state's, and it never runs backwards.
        // At speed 2 a 0.5 s fade takes 0.25 s; at a negative speed it waits while the clock goes
        // back.
        fadeElapsed_ += dt * std::max(Finite(speed, 1), 0.0f);
        if (fadeElapsed_ + kSlack >= fadeLength_) fadeElapsed_ = fadeLength_;
    } else {
        // Tried only outside a fade, so a trigger set during one waits for its end. A transition
        // with a fade starts at weight 0, and this frame then shows the saved pose; a cut shows
        // the new state at time 0.
        TryTransitions();
    }
    ApplyPose();
    // The pose just written already had full weight, so the snapshots can go. Transitions are
    // tried again from the next frame.
    if (fadeLength_ > 0 && fadeElapsed_ >= fadeLength_) {
        fadeLength_ = fadeElapsed_ = 0;
        fadeFrom_.clear();
    }
}

void Animator::ApplyPose() {
    const AssetRef<AnimationClip>& clipRef = ClipOf(state_);
    const AnimationClip* clip = clipRef.get();
    // A state without a clip writes nothing, so the objects keep their last pose.
    if (!clip) return;
    if (clip != boundClip_.get()) Bindings(clipRef);
    const float t = clip->ClipTime(time_);
    // Weight of the clip against the saved pose: 0.1 s into a 0.4 s fade gives 0.25, a quarter
    // clip and three quarters saved pose.
    const float w = fadeLength_ > 0 ? std::clamp(fadeElapsed_ / fadeLength_, 0.0f, 1.0f) : 1.0f;
    for (std::size_t i = 0; i < clip->curves.size() && i < targets_.size(); ++i) {
        SceneObject* o = targets_[i].get();
        if (!o) continue;
        const AnimationCurve& curve = clip->curves[i];
        const Snapshot* from = nullptr;
        // Matched by object and property, not by index. A curve without a snapshot, as when an
        // override swaps the clip during a fade, takes the clip's value at once.
        if (w < 1)
            for (const auto& s : fadeFrom_)
                if (s.property == curve.property && s.target.get() == o) from = &s;
        Transform& tr = o->transform;
        switch (curve.property) {
            case AnimatedProperty::LocalPosition: {
                const glm::vec3 v = curve.Sample(t);
                tr.SetLocalPosition(from ? glm::mix(from->v, v, w) : v);
                break;
            }
            case AnimatedProperty::LocalRotation: {
                const glm::quat q = curve.SampleRotation(t);
                tr.SetLocalRotation(from ? Nlerp(from->q, q, w) : q);
                break;
            }
            case AnimatedProperty::LocalScale: {
                const glm::vec3 v = curve.Sample(t);
                tr.SetLocalScale(from ? glm::mix(from->v, v, w) : v);
                break;
            }
        }
    }
}

TIDE_COMPONENT(Animator)

}  // namespace tide
