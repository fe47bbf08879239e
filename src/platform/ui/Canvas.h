#pragma once
// The root of a UI drawn over the whole screen. Its children are laid out in canvas units on a
// reference resolution (portrait 1080 x 1920 by default), scaled to the screen by one rule:
//
//   scale = min(screenWidth / referenceWidth, screenHeight / referenceHeight)
//
// so the whole reference rectangle always fits on screen at its own proportions: a phone taller
// than 9:16 matches the width and gains canvas height, a wider window matches the height and gains
// canvas width. The canvas is screen / scale units large; one axis equals the reference and the
// other is at least as long, and anchored children spread into the extra room.
//
// Canvas units have their origin at the lower-left corner of the screen with y up; screen points
// (Input) have theirs at the top-left with y down. The conversions below are the only place the two
// meet. Canvases draw and take pointer events in sortOrder (higher on top); among equal orders, the
// one enabled later is on top. A disabled canvas draws nothing and takes no events.

#include <glm/vec2.hpp>

#include "platform/scene/SceneObject.h"
#include "platform/ui/UiRect.h"

namespace tide {

class Canvas : public Behaviour {
public:
    static constexpr glm::vec2 kDefaultReference{1080.0f, 1920.0f};

    glm::vec2 referenceResolution = kDefaultReference;
    int sortOrder = 0;

    template <class B>
    static void Describe(B& b) {
        b.Field("referenceResolution", &Canvas::referenceResolution);
        b.Field("sortOrder", &Canvas::sortOrder);
    }

    // The screen in pixels, as the engine's UI event system knows it.
    glm::vec2 screenSize() const;
    // Screen pixels per canvas unit.
    float scale() const;
    // The canvas in canvas units: the screen divided by the scale.
    glm::vec2 size() const;
    UiRect rect() const { return {{0.0f, 0.0f}, size()}; }

    glm::vec2 ScreenToCanvas(glm::vec2 screenPoint) const;
    glm::vec2 CanvasToScreen(glm::vec2 canvasPoint) const;

    // The same rule as a pure function, for callers without a canvas at hand.
    static float ScaleFor(glm::vec2 screen, glm::vec2 reference);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // The reference resolution, or the default when the one set is unusable (Awake reports it).
    glm::vec2 reference() const;
};

}  // namespace tide
