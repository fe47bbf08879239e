#include "fx/SideShake.h"

#include <cmath>

#include "platform/scene/SceneObject.h"

namespace raft {

void SideShake::Play(tide::Component& owner, tide::RectTransform& rect, float distance, int swings, float seconds) {
    if (playing()) return;
    rect_ = tide::Ref<tide::RectTransform>(&rect);
    rest_ = rect.anchoredPosition;
    distance_ = distance;
    swings_ = static_cast<float>(swings);
    // Two references' worth of capture: std::function keeps it in place.
    tween_ = tide::Tweens()
                 .Value(0, 1, seconds,
                        [owner = tide::Ref<tide::Component>(&owner), self = this](float t) {
                            if (owner) self->Step(t);
                        })
                 .SetLink(rect.sceneObject());
}

void SideShake::Stop() {
    if (tween_) tween_.Kill(true);
}

// The last step, at 1, lands on the rest exactly.
void SideShake::Step(float t) {
    if (tide::RectTransform* r = rect_.get())
        r->anchoredPosition = rest_ + glm::vec2(distance_ * (1 - t) * std::sin(t * swings_ * 6.28318531f), 0);
}

}  // namespace raft
