#pragma once
// A decaying sideways swing of a UI element about where it rests: a press that bought nothing, a
// touch with the hold full. A component keeps one as a member and plays it on the element; the tween's
// steps reach it through that component's reference, so a shake allocates nothing.

#include <glm/vec2.hpp>

#include "platform/anim/Tween.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/RectTransform.h"

namespace raft {

class SideShake {
public:
    // Swings `rect` `swings` times over `seconds`, `distance` canvas units at first, dying away, and
    // ends where it rested. `owner` keeps this shake. A shake already going goes on as it is.
    void Play(tide::Component& owner, tide::RectTransform& rect, float distance, int swings, float seconds);
    bool playing() const { return tween_.IsActive(); }
    // Back at rest at once.
    void Stop();

private:
    void Step(float t);

    tide::Ref<tide::RectTransform> rect_;
    glm::vec2 rest_{0};
    float distance_ = 0;
    float swings_ = 0;
    tide::Tween tween_;
};

}  // namespace raft
