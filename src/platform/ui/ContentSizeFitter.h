#pragma once
// Sizes its element to what its layout group holds, on the axes asked for: a bar's backing plate that
// grows with its cells. On a fitted axis the element's size is the group's preferred size (LayoutGroup.h:
// its padding, the children's sizes and the spacing between them along the run; the padding and the
// largest child across it), and sizeDelta is not used; it is 0 while the group holds no active child, so
// an empty bar's plate does not show. The anchors and the pivot still place it. Without a live layout
// group on the same object, or while disabled, the element keeps its own size.

#include "platform/reflect/Enum.h"
#include "platform/scene/SceneObject.h"

namespace tide {

class ContentSizeFitter : public Behaviour {
public:
    enum class FitMode { Unconstrained, PreferredSize };

    // Out of line: code that uses the type also links the file that registers it by name.
    ~ContentSizeFitter() override;

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    template <class B>
    static void Describe(B& b) {
        b.Field("horizontalFit", &ContentSizeFitter::horizontalFit);
        b.Field("verticalFit", &ContentSizeFitter::verticalFit);
    }

    bool Fits(int axis) const { return (axis == 0 ? horizontalFit : verticalFit) == FitMode::PreferredSize; }
};

TIDE_ENUM(ContentSizeFitter::FitMode, Unconstrained, PreferredSize)

}  // namespace tide
