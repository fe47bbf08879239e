#pragma once
// Places the children of its element in a row (HorizontalLayoutGroup, left to right) or a column
// (VerticalLayoutGroup, top to bottom), in sibling order, for bars of cells and lists of controls.
//
// Children on inactive objects are left out and take no room. Inside the padded rectangle the
// children follow one another `spacing` apart. A child's size on an axis is its sizeDelta, unless
// the group controls that axis: then along the run the room is shared equally, and across it the
// child fills the padded rectangle. The run as a whole, and each child across it, sit where
// childAlignment says. The children's own anchors and anchoredPosition are ignored while the group is
// live; their pivots only move their local origin. A disabled group hands placement back to anchors.
//
// The group needs a RectTransform (or a Canvas) on its own object for the rectangle it fills.

#include <glm/vec2.hpp>

#include "platform/scene/SceneObject.h"
#include "platform/ui/Alignment.h"
#include "platform/ui/UiRect.h"

namespace tide {

class RectTransform;

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;

    template <class B>
    static void Describe(B& b) {
        b.Field("left", &Padding::left);
        b.Field("right", &Padding::right);
        b.Field("top", &Padding::top);
        b.Field("bottom", &Padding::bottom);
    }
};

class LayoutGroup : public Behaviour {
public:
    Padding padding;
    float spacing = 0;
    Alignment childAlignment = Alignment::UpperLeft;
    bool controlChildWidth = false;
    bool controlChildHeight = false;

    template <class B>
    static void Describe(B& b) {
        b.Field("padding", &LayoutGroup::padding);
        b.Field("spacing", &LayoutGroup::spacing);
        b.Field("childAlignment", &LayoutGroup::childAlignment);
        b.Field("controlChildWidth", &LayoutGroup::controlChildWidth);
        b.Field("controlChildHeight", &LayoutGroup::controlChildHeight);
    }

    bool vertical() const { return vertical_; }
    // Where the group puts `child` (one of its children on an active object), in canvas units.
    UiRect ChildRect(const RectTransform& child) const;
    // The same with the group's own rectangle and the scale it is drawn at already worked out.
    UiRect ChildRect(const RectTransform& child, const UiRect& frame, glm::vec2 scale) const;
    // The room its children ask for: along the run their sizes (sizeDelta), the spacing between them
    // and the padding; across it the largest child and the padding. Zero without an active child.
    glm::vec2 PreferredSize() const;

protected:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    bool vertical_;
};

}  // namespace tide
