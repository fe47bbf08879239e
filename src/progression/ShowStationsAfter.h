#pragma once
// Reveals the three raft stations a fixed time after the scene starts.

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class ShowStationsAfter : public tide::Behaviour {
public:
    tide::Ref<tide::SceneObject> upg, sell, aquarium;
    float inTime = 2;

    void Start() override { CallLater("Show", inTime); }
    void Show();

    template <class B>
    static void Describe(B& b) {
        b.Field("upg", &ShowStationsAfter::upg).Required();
        b.Field("sell", &ShowStationsAfter::sell).Required();
        b.Field("aquarium", &ShowStationsAfter::aquarium).Required();
        b.Field("inTime", &ShowStationsAfter::inTime);
        b.Method("Show", &ShowStationsAfter::Show);
    }
};

}  // namespace raft
