#pragma once
// Keyframed clips on child transforms, declared as data assets in the scene file:
//
//   "Idle": {"type": "AnimationClip", "length": 1, "loop": true,
//            "curves": [{"path": "Body", "property": "LocalPosition",
//                        "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 0.2, 0]}]}]}
//
// A curve's path names a descendant of the animated object ("" is the object itself, "Body/Head" a
// path of child names). Rotation keys are Euler degrees (scene/Rotation.h order). Values between keys
// are linear (rotations by normalised interpolation); before the first key and after the last they
// hold. Keys may come in any order.
//
// The clip's name, used by clip overrides, is its asset name.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/reflect/Asset.h"
#include "platform/reflect/Enum.h"

namespace tide {

enum class AnimatedProperty { LocalPosition, LocalRotation, LocalScale };
TIDE_ENUM(AnimatedProperty, LocalPosition, LocalRotation, LocalScale)

struct Keyframe {
    float time = 0;
    glm::vec3 value{0};
    template <class B>
    static void Describe(B& b) {
        b.Field("time", &Keyframe::time);
        b.Field("value", &Keyframe::value);
    }
};

struct AnimationCurve {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    std::vector<Keyframe> keys;

    // The keyed value at `time` (zero without keys).
    glm::vec3 Sample(float time) const;
    // For rotations: the keyed rotation at `time`.
    glm::quat SampleRotation(float time) const;

    template <class B>
    static void Describe(B& b) {
        b.Field("path", &AnimationCurve::path);
        b.Field("property", &AnimationCurve::property);
        b.Field("keys", &AnimationCurve::keys);
    }
};

struct AnimationClip : Asset {
    float length = 0;  // seconds; 0 takes the time of the last key
    bool loop = true;
    std::vector<AnimationCurve> curves;

    float Length() const;
    // Time within the clip for `time` seconds of play: wrapped when looping, held at the end otherwise.
    float ClipTime(float time) const;

    template <class B>
    static void Describe(B& b) {
        b.Field("length", &AnimationClip::length);
        b.Field("loop", &AnimationClip::loop);
        b.Field("curves", &AnimationClip::curves);
    }
};

}  // namespace tide
