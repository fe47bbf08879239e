#pragma once
// A text label. The renderer lays the text out inside the element's rectangle: at `alignment`,
// broken into lines at the rectangle's width when `wrap` is set, otherwise one line per '\n' that may
// overflow. Labels take no pointer events unless raycastTarget is set, so counters and captions over
// the play field never block the game's touches; a label on a button passes its touches to the
// button either way.

#include <string>

#include "platform/ui/Alignment.h"
#include "platform/ui/Graphic.h"

namespace tide {

class Label : public Graphic {
public:
    // Out of line: code that uses the type also links the file that registers it by name.
    ~Label() override;

    Label() { raycastTarget = false; }

    std::string text;
    float fontSize = 40;  // canvas units, the height of a line
    Alignment alignment = Alignment::MiddleCenter;
    bool wrap = true;
    bool bold = false;

    template <class B>
    static void Describe(B& b) {
        Graphic::Describe(b);
        b.Field("text", &Label::text);
        b.Field("fontSize", &Label::fontSize);
        b.Field("alignment", &Label::alignment);
        b.Field("wrap", &Label::wrap);
        b.Field("bold", &Label::bold);
    }
};

}  // namespace tide
