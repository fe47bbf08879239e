#pragma once
// What a UI element draws, and whether it takes pointer events. An element is hit through its
// graphics: one that is live (enabled, on an active object) and takes events covers its
// RectTransform's rectangle for the event system.

#include "platform/reflect/Color.h"
#include "platform/scene/SceneObject.h"

namespace tide {

class Graphic : public Behaviour {
public:
    Color color;
    bool raycastTarget = true;

    template <class B>
    static void Describe(B& b) {
        b.Field("color", &Graphic::color);
        b.Field("raycastTarget", &Graphic::raycastTarget);
    }

    // Takes pointer events when live; a hidden graphic takes none.
    virtual bool TakesPointerEvents() const { return raycastTarget; }

    // A button's look, multiplied into the colour when drawn; not saved in scene files.
    Color tint;
    Color DrawColor() const;

protected:
    Graphic() = default;
};

}  // namespace tide
