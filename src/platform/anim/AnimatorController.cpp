/*
 * Answers lookups on the controller's lists by linear search, so the first of two equal names wins
 * and a miss gives -1, false or null. The override controller keeps slot and clip pairs: SetClip
 * admits a slot that the wrapped controller has, and Resolve later swaps a state's clip by that
 * clip's name.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/log/Log.h"
#include "platform/reflect/FieldBuilder.h"
#include "platform/scene/SceneObject.h"

namespace tide {

int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::DefaultStateIndex() const {
    // -1 comes back just for a controller without states. A defaultState that names no state falls
    // back to index 0 without a log, so a result of 0 or more can index `states`.
    if (states.empty()) return -1;
    if (defaultState.empty()) return 0;
    const int i = FindState(defaultState);
    return i < 0 ? 0 : i;
}

bool AnimatorController::HasSlot(std::string_view slot) const {
    for (const auto& s : states)
        if (s.clip && s.clip->name() == slot) return true;
    return false;
}

bool AnimatorOverrideController::SetClip(std::string_view slot, AssetRef<AnimationClip> clip) {
    if (!controller) {
        Log::Warning("clip override '{}' wraps no controller: slot '{}' was not set", name(), slot);
        return false;
    }
    if (!controller->HasSlot(slot)) {
        Log::Warning(
            "clip override '{}': controller '{}' has no clip slot '{}' (a slot is named after a clip its "
            "states play); nothing was changed",
            name(), controller->name(), slot);
        return false;
    }
    for (auto& o : overrides)
        if (o.slot == slot) {
            // A null clip stays in the list as an empty entry, which Resolve passes over, so the
            // state's own clip plays again.
            o.clip = std::move(clip);
            return true;
        }
    overrides.push_back({std::string(slot), std::move(clip)});
    return true;
}

const AnimationClip* AnimatorOverrideController::GetClip(std::string_view slot) const {
    for (const auto& o : overrides)
        if (o.slot == slot) return o.clip.get();
    return nullptr;
}

const AssetRef<AnimationClip>& AnimatorOverrideController::Resolve(const AssetRef<AnimationClip>& original) const {
    // Tested first because the search below reads the clip's name. The result refers to the
    // argument or to an element of `overrides`, so it must not be kept across a SetClip that grows
    // the list.
    if (!original) return original;
    for (const auto& o : overrides)
        if (o.clip && o.slot == original->name()) return o.clip;
    return original;
}

TIDE_ASSET(AnimatorController)
TIDE_ASSET(AnimatorOverrideController)

}  // namespace tide
