#pragma once
// A word in the world over something (a station's name): text on a rounded pill, always upright and
// facing the view, as large as it would be at its distance, `height` world units a line.
//
// The renderer draws world labels after the world and before the canvases: a label is never hidden
// by a mesh in front of it, and the HUD covers it. A label stands centred `offset` (world units) from
// its object's position, so it can ride on a part of what it names; labels further off are drawn first.
// One that would lie under a UI element named in `clearOf` moves down to just below it; one marked
// `apart` moves off the labels behind it, and every label stays whole on the screen (LabelLayout.h).
// It is drawn only when its bounds are in the view (a label behind the camera is not), and not into a
// camera's own target; one whose pointer shows is drawn wherever its anchor is in front of the view.

#include <string>
#include <vector>

#include "platform/reflect/Color.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"

namespace tide {

class WorldLabel : public Renderer {
public:
    std::string text;
    float height = 0.5f;            // of a line, in world units
    Color color{1, 1, 1, 1};
    Color background{0, 0, 0, 0};   // the pill behind the text; alpha 0: none
    bool bold = true;
    glm::vec3 offset{0};
    // Past this distance from the view it is not drawn, fading out over the last fifth; 0: any distance
    // (a station's name is not for reading from under water).
    float maxDistance = 0;
    // UI elements it keeps clear of: where it would lie under one of them (the HUD covers labels), it
    // is drawn just below it instead (a station's name at the top of the view, under the counters).
    std::vector<Ref<SceneObject>> clearOf;
    // Kept apart from the other labels that are: one that would touch a label further off moves the
    // shorter way out of it, sideways or down (two stations' names side by side at the top of a view).
    bool apart = false;
    // While this object is active, an arrow beside the label points at the label's object: over the
    // pill while the object shows, from the screen's edge toward it while it does not (a guide's
    // marker over a station). It is sized by the object's scale, so the object can pop it in.
    Ref<SceneObject> pointer;
    // The arrow's picture (a Sprite asset), drawn pointing down; missing: a box of the pill's colour.
    std::string pointerSprite;

    template <class B>
    static void Describe(B& b) {
        b.Field("text", &WorldLabel::text);
        b.Field("height", &WorldLabel::height);
        b.Field("color", &WorldLabel::color);
        b.Field("background", &WorldLabel::background);
        b.Field("bold", &WorldLabel::bold);
        b.Field("offset", &WorldLabel::offset);
        b.Field("maxDistance", &WorldLabel::maxDistance);
        b.Field("clearOf", &WorldLabel::clearOf);
        b.Field("apart", &WorldLabel::apart);
        b.Field("pointer", &WorldLabel::pointer);
        b.Field("pointerSprite", &WorldLabel::pointerSprite);
    }

    // A box round the label whichever way it is seen: as wide as a generous guess at the text.
    bool GetWorldBounds(Bounds& out) const override;
    // Where it stands in the world.
    glm::vec3 anchor() const;
    // How much of it shows seen from `distance` away: 1 near, 0 past maxDistance.
    float Opacity(float distance) const;
    // Whether its pointer shows now.
    bool pointing() const;
};

}  // namespace tide
