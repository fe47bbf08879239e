/*
 * Switches scene objects on or off as this component is enabled and disabled, using a static list
 * of the enabled ones to settle objects that several of them name.
 */
#include "menu/HideWhileShown.h"

#include <algorithm>

#include "platform/scene/TypeBuilder.h"

namespace raft {

void HideWhileShown::OnEnable() {
    live_.push_back(this);
    Set(&HideWhileShown::hidden, true);
    Set(&HideWhileShown::shown, true);
}

void HideWhileShown::OnDisable() {
    // Leaves the list before the two releases; otherwise this component would count as still
    // holding its own objects and none would be released.
    std::erase(live_, this);
    Set(&HideWhileShown::hidden, false);
    Set(&HideWhileShown::shown, false);
}

void HideWhileShown::Set(List HideWhileShown::*list, bool held) {
    const bool active = list == &HideWhileShown::shown ? held : !held;
    for (const tide::Ref<tide::SceneObject>& o : this->*list) {
        tide::SceneObject* object = o.get();
        if (!object) continue;
        const bool heldElsewhere = std::any_of(live_.begin(), live_.end(), [&](const HideWhileShown* h) {
            const List& l = h->*list;
            return std::any_of(l.begin(), l.end(), [&](const tide::Ref<tide::SceneObject>& r) { return r.get() == object; });
        });
        if (held || !heldElsewhere) object->SetActive(active);
    }
}

TIDE_COMPONENT(HideWhileShown)

}  // namespace raft
