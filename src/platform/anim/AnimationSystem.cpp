/*
 * Keeps the list of animated components and steps the live ones once per frame. Disabling only
 * clears a flag; Advance drops the entry afterwards.
 */
#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/runtime/Engine.h"
#include "platform/scene/Guard.h"
#include "platform/scene/SceneObject.h"

namespace tide {

void AnimatedBehaviour::OnEnable() {
    wanted_ = true;
    if (!listed_) scene().engine().System<AnimationSystem>().Add(*this);
}

void AnimatedBehaviour::OnDisable() { wanted_ = false; }

void AnimationSystem::Add(AnimatedBehaviour& b) {
    b.listed_ = true;
    items_.emplace_back(&b);
}

void AnimationSystem::EndFrame() { Advance(engine_.time().deltaTime); }

void AnimationSystem::Advance(float dt) {
    // Animate may enable further components; the count taken here leaves those for the next pass,
    // and indexing survives the vector growing.
    const std::size_t n = items_.size();
    for (std::size_t i = 0; i < n; ++i) {
        AnimatedBehaviour* b = items_[i].get();
        if (!b || !b->wanted_ || !b->isLive()) continue;
        Guard(*b, "Animate", [&] { b->Animate(dt); });
    }
    std::erase_if(items_, [](const Ref<AnimatedBehaviour>& r) {
        AnimatedBehaviour* b = r.get();
        if (b && b->wanted_) return false;
        // Cleared so that a later OnEnable adds it again.
        if (b) b->listed_ = false;
        return true;
    });
}

}  // namespace tide
