#include "fx/JumpToTarget.h"

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/services/SoundPlayer.h"

namespace raft {

void JumpToTarget::Update() {
    if (!isEnabled) return;
    isEnabled = false;
    // Decided now: a prefab set while in the air is not shown.
    const bool prefabWasEmpty = !prefab;
    const glm::vec3 end = target->transform.position();
    jump_ = tide::Tweens().Jump(sceneObject(), end, jumpForce, numJumps, jumpDuration);
    // The scene gives a jumping thing its hop sound.
    if (tide::SoundPlayer* hop = GetComponent<tide::SoundPlayer>()) hop->Play();
    jump_.OnComplete([self = tide::Ref<JumpToTarget>(this), prefabWasEmpty] {
        if (JumpToTarget* j = self.get()) j->Landed(prefabWasEmpty);
    });
}

void JumpToTarget::Landed(bool prefabWasEmpty) {
    if (!prefabWasEmpty) {
        if (tide::SceneObject* p = prefab.get())
            p->SetActive(true);
        else
            tide::Log::Error("{}: the prefab to show on landing was destroyed during the jump", DebugName());
    }
    tide::Destroy(sceneObject());
}

TIDE_COMPONENT(JumpToTarget)

}  // namespace raft
