#include "menu/HideWhileShown.h"

#include <algorithm>

#include "platform/scene/TypeBuilder.h"

namespace raft {

void HideWhileShown::OnEnable() {
    live_.push_back(this);
    for (const tide::Ref<tide::SceneObject>& o : hidden)
        if (tide::SceneObject* object = o.get()) object->SetActive(false);
}

void HideWhileShown::OnDisable() {
    std::erase(live_, this);
    for (const tide::Ref<tide::SceneObject>& o : hidden)
        if (tide::SceneObject* object = o.get())
            if (std::none_of(live_.begin(), live_.end(), [&](const HideWhileShown* h) { return h->Hides(*object); }))
                object->SetActive(true);
}

bool HideWhileShown::Hides(const tide::SceneObject& o) const {
    return std::any_of(hidden.begin(), hidden.end(), [&](const tide::Ref<tide::SceneObject>& r) { return r.get() == &o; });
}

TIDE_COMPONENT(HideWhileShown)

}  // namespace raft
