#pragma once
// The number of a scene area: a drilling area's number picks its drill flag, a fish area's number
// becomes the current fish layer.

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class ItemNumber : public tide::Component {
public:
    int itemNumber = 0;

    template <class B>
    static void Describe(B& b) {
        b.Field("itemNumber", &ItemNumber::itemNumber);
    }
};

}  // namespace raft
