/*
 * Evaluates keyframe curves at a given time and maps play time onto a clip. Sampling scans the
 * keys on each call instead of relying on their order. Curves take time within the clip, so play
 * time goes through ClipTime first.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

#include "platform/reflect/FieldBuilder.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/SceneObject.h"

namespace tide {
namespace {

// The keys around `time`: the latest at or before it and the earliest after it. Either may be missing.
void Bracket(const std::vector<Keyframe>& keys, float time, const Keyframe*& before, const Keyframe*& after) {
    before = after = nullptr;
    for (const Keyframe& k : keys) {
        if (k.time <= time) {
            // With equal times the later key in the list wins here, while the strict test below
            // keeps the first, so two keys at one time make a step.
            if (!before || k.time >= before->time) before = &k;
        } else if (!after || k.time < after->time) {
            after = &k;
        }
    }
}

float Fraction(const Keyframe& a, const Keyframe& b, float time) {
    const float span = b.time - a.time;
    return span > 0 ? std::clamp((time - a.time) / span, 0.0f, 1.0f) : 1.0f;
}

}  // namespace

glm::vec3 AnimationCurve::Sample(float time) const {
    const Keyframe *a, *b;
    Bracket(keys, time, a, b);
    if (!a && !b) return glm::vec3(0);
    if (!a) return b->value;
    if (!b) return a->value;
    return glm::mix(a->value, b->value, Fraction(*a, *b, time));
}

glm::quat AnimationCurve::SampleRotation(float time) const {
    const Keyframe *a, *b;
    Bracket(keys, time, a, b);
    if (!a && !b) return glm::quat(1, 0, 0, 0);
    if (!a) return QuatFromEuler(b->value);
    if (!b) return QuatFromEuler(a->value);
    // The blend runs between quaternions, not between Euler angles.
    return Nlerp(QuatFromEuler(a->value), QuatFromEuler(b->value), Fraction(*a, *b, time));
}

float AnimationClip::Length() const {
    if (length > 0 && std::isfinite(length)) return length;
    float last = 0;
    for (const auto& c : curves)
        for (const auto& k : c.keys)
            if (std::isfinite(k.time)) last = std::max(last, k.time);
    return last;
}

float AnimationClip::ClipTime(float time) const {
    const float len = Length();
    if (len <= 0 || !std::isfinite(time)) return 0;
    if (!loop) return std::clamp(time, 0.0f, len);
    // fmod keeps the sign of its argument, so backward play needs the shift: with length 2, time
    // -0.5 gives -0.5, then 1.5.
    const float t = std::fmod(time, len);
    return t < 0 ? t + len : t;
}

TIDE_ASSET(AnimationClip)

}  // namespace tide
