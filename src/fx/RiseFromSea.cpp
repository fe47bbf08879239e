#include "fx/RiseFromSea.h"

#include "platform/runtime/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void RiseFromSea::Awake() { rest_ = transform().localPosition(); }

void RiseFromSea::OnEnable() {
    rise_.Kill();
    // The first frame is where a save puts back the parts already won: those do not rise again.
    if (tide::Time::frameCount() <= 1 || !(time > 0)) return;
    if (tide::SceneObject* s = splash.get()) {
        s->SetActive(false);
        s->SetActive(true);
    }
    const glm::vec3 rest = rest_;
    const glm::vec3 low = rest - glm::vec3(0, depth, 0);
    transform().SetLocalPosition(low);
    rise_ = tide::Tweens()
                .Value(0, 1, time,
                       [this, rest, low](float t) { transform().SetLocalPosition(low + (rest - low) * t); })
                .SetEase(tide::Ease::OutBack)
                .SetLink(sceneObject());
}

void RiseFromSea::OnDisable() {
    rise_.Kill();
    transform().SetLocalPosition(rest_);
}

TIDE_COMPONENT(RiseFromSea)

}  // namespace raft
