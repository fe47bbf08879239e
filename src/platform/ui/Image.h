#pragma once
// A filled rectangle: a colour, optionally a sprite stretched over it, optionally rounded corners.
// A hidden image (shown false) draws nothing and takes no pointer events; its children are not
// hidden with it (deactivate the object for that).

#include <string>

#include "platform/ui/Graphic.h"

namespace tide {

class Image : public Graphic {
public:
    // Out of line: code that uses the type also links the file that registers it by name.
    ~Image() override;

    std::string sprite;      // by name; empty: a plain colour
    float cornerRadius = 0;  // canvas units; 0: square corners
    bool shown = true;

    template <class B>
    static void Describe(B& b) {
        Graphic::Describe(b);
        b.Field("sprite", &Image::sprite);
        b.Field("cornerRadius", &Image::cornerRadius);
        b.Field("shown", &Image::shown);
    }

    // Set by a button while pressed; when non-empty it is drawn instead of `sprite`.
    std::string spriteOverride;
    const std::string& DrawSprite() const { return spriteOverride.empty() ? sprite : spriteOverride; }

    bool TakesPointerEvents() const override { return shown && raycastTarget; }
    // Live and shown: what the renderer draws.
    bool visible() const { return shown && isLive(); }
};

}  // namespace tide
