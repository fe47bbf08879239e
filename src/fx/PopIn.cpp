#include "fx/PopIn.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void PopIn::Awake() { rest_ = transform().localScale(); }

void PopIn::OnEnable() {
    pop_.Kill();
    if (!(time > 0)) return;
    transform().SetLocalScale(rest_ * from);
    pop_ = tide::Tweens().Scale(sceneObject(), rest_, time).SetEase(tide::Ease::OutBack);
}

// Hidden mid-pop: back to its size, so nothing is left shrunk for the next look.
void PopIn::OnDisable() {
    pop_.Kill();
    transform().SetLocalScale(rest_);
}

TIDE_COMPONENT(PopIn)

}  // namespace raft
