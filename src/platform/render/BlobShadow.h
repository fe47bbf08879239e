#pragma once
// A soft dark disc on the ground under an object: the cheap shadow that tells a small screen where a
// thing stands (the character on the deck, the submarine over the water, fish over the sand).
//
// The disc lies flat at groundHeight (world y) under the object's origin, `radius` wide. It fades out
// as the object rises fadeHeight above the ground and is not drawn when the object is below it.

#include "platform/scene/Component.h"

namespace tide {

class BlobShadow : public Behaviour {
public:
    float radius = 0.5f;
    float groundHeight = 0;
    float opacity = 0.35f;
    float fadeHeight = 4;

    template <class B>
    static void Describe(B& b) {
        b.Field("radius", &BlobShadow::radius);
        b.Field("groundHeight", &BlobShadow::groundHeight);
        b.Field("opacity", &BlobShadow::opacity);
        b.Field("fadeHeight", &BlobShadow::fadeHeight);
    }

    // How dark the disc is with the object at `height` (world y): 0 when not drawn.
    float Strength(float height) const;
};

}  // namespace tide
