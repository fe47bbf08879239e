#pragma once
// Put away other HUD elements while this one shows: a panel that opens where a button sits (the
// upgrade panel's close button under the settings gear on a 9:16 screen) hides that button, so a tap
// on the panel is the panel's, and brings it back when the panel closes. Hiding a parent leaves its
// children's own state alone (the guide's hint keeps showing or not by its step under its parent).
// An element two shown panels hide (the guide, under the upgrade panel and the pause screen) comes
// back when the last of them goes.

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class HideWhileShown : public tide::Behaviour {
public:
    std::vector<tide::Ref<tide::SceneObject>> hidden;

    template <class B>
    static void Describe(B& b) {
        b.Field("hidden", &HideWhileShown::hidden);
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    bool Hides(const tide::SceneObject& o) const;

    static inline std::vector<HideWhileShown*> live_;
};

}  // namespace raft
