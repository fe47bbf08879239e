#include "menu/HideWhileShown.h"

#include "platform/scene/TypeBuilder.h"

namespace raft {

void HideWhileShown::OnEnable() { Show(false); }

void HideWhileShown::OnDisable() { Show(true); }

void HideWhileShown::Show(bool shown) {
    for (const tide::Ref<tide::SceneObject>& o : hidden)
        if (tide::SceneObject* object = o.get()) object->SetActive(shown);
}

TIDE_COMPONENT(HideWhileShown)

}  // namespace raft
