/*
 * Offers two ways to carry an object to a target: a per-frame chase in Update that ends by
 * destroying its own object, and a timed tween that leaves the object alive.
 */
#include "fx/MoveToTargetEasing.h"

#include <glm/geometric.hpp>

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void MoveToTargetEasing::Update() {
    // gone_ blocks further movement and a second Destroy if Update runs again after destruction
    // was requested.
    if (!isEnabled || gone_) return;
    tide::SceneObject* goal = target.get();
    if (!goal) {
        gone_ = true;
        tide::Destroy(sceneObject());
        return;
    }
    tide::Transform& t = transform();
    const glm::vec3 to = goal->transform.position();
    const glm::vec3 p = t.position();
    // The easing gives a fixed fraction of the remaining gap: InOutSine at 0.15 is about 0.054.
    // From 10 units away that takes about 54 frames to come within 0.5. Such a chase only nears
    // the target, hence the distance test below.
    t.SetPosition(p + (to - p) * tide::EaseValue(easing, speed));
    if (glm::distance(t.position(), to) < 0.5f) {
        gone_ = true;
        tide::Destroy(sceneObject());
    }
}

tide::Sequence MoveToTargetEasing::AnimateFromTo(tide::SceneObject& instance, tide::SceneObject& from,
                                                 tide::SceneObject& to) {
    const glm::vec3 start = from.transform.position();
    instance.transform.SetPosition(start);
    tide::TweenRunner& tweens = tide::Tweens();
    tide::Sequence sequence = tweens.NewSequence();
    sequence.SetLink(instance);
    const tide::Ref<tide::SceneObject> mover(&instance), goal(&to);
    tide::Tween t = tweens.Value(0, 1, 0.65f, [mover, goal, start](float k) {
        // A target destroyed mid-flight is a dead reference: the runner logs it and stops the tween.
        const glm::vec3 end = goal->transform.position();
        const float across = tide::EaseValue(tide::Ease::InOutQuad, k);
        // OutBack rises quickly and overshoots: at k = 0.5 the height has already reached the
        // target's while x and z are half-way, then it goes above and settles back at k = 1.
        const float up = tide::EaseValue(tide::Ease::OutBack, k, 1.0f);
        mover->transform.SetPosition({start.x + (end.x - start.x) * across, start.y + (end.y - start.y) * up,
                                      start.z + (end.z - start.z) * across});
    });
    t.SetLink(instance);
    sequence.Append(t);
    // No completion callback is set on the sequence, so its text is empty.
    tide::Log::Info("completed tween: ");
    return sequence;
}

TIDE_COMPONENT(MoveToTargetEasing)

}  // namespace raft
