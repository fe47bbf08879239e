#pragma once
// A column of children, top to bottom (LayoutGroup.h).

#include "platform/ui/LayoutGroup.h"

namespace tide {

class VerticalLayoutGroup : public LayoutGroup {
public:
    // Out of line: code that uses the type also links the file that registers it by name.
    ~VerticalLayoutGroup() override;

    VerticalLayoutGroup() : LayoutGroup(true) {}
    template <class B>
    static void Describe(B& b) {
        LayoutGroup::Describe(b);
    }
};

}  // namespace tide
