#pragma once
// A row of children, left to right (LayoutGroup.h).

#include "platform/ui/LayoutGroup.h"

namespace tide {

class HorizontalLayoutGroup : public LayoutGroup {
public:
    // Out of line: code that uses the type also links the file that registers it by name.
    ~HorizontalLayoutGroup() override;

    HorizontalLayoutGroup() : LayoutGroup(false) {}
    template <class B>
    static void Describe(B& b) {
        LayoutGroup::Describe(b);
    }
};

}  // namespace tide
