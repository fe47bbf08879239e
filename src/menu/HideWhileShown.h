#pragma once
// Put away other HUD elements while this one shows: a panel that opens where a button sits (the
// upgrade panel's close button under the settings gear on a 9:16 screen) hides that button, so a tap
// on the panel is the panel's, and brings it back when the panel closes. Hiding a parent leaves its
// children's own state alone (the guide's hint keeps showing or not by its step under its parent).
// An element two shown panels hide (the guide, under the upgrade panel and the pause screen) comes
// back when the last of them goes. The other way round, `shown` are shown only while this one shows
// (a dim drawn under the counters, so the balance stays bright beside a shop).

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class HideWhileShown : public tide::Behaviour {
public:
    std::vector<tide::Ref<tide::SceneObject>> hidden;
    std::vector<tide::Ref<tide::SceneObject>> shown;

    template <class B>
    static void Describe(B& b) {
        b.Field("hidden", &HideWhileShown::hidden);
        b.Field("shown", &HideWhileShown::shown);
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    using List = std::vector<tide::Ref<tide::SceneObject>>;
    // Puts `list` in the state it has while this one shows, or back out of it unless another live
    // one still holds it there.
    void Set(List HideWhileShown::*list, bool held);

    static inline std::vector<HideWhileShown*> live_;
};

}  // namespace raft
