#pragma once
// An anchored rectangle: where a UI element sits inside its parent's rectangle.
//
// The anchors are fractions of the parent rectangle (0,0 its lower-left corner, 1,1 its upper-right).
// With both anchors on one point the element has the size sizeDelta and its pivot sits anchoredPosition
// away from that point; with anchors apart, the element stretches with the parent and sizeDelta is
// what it adds to the anchored span (negative: an inset). Precisely, with P the parent rectangle:
//
//   anchorLo  = P.min + P.size * anchorMin          anchorHi = P.min + P.size * anchorMax
//   size      = anchorHi - anchorLo + sizeDelta
//   pivotAt   = anchorLo + (anchorHi - anchorLo) * pivot + anchoredPosition
//   rectangle = [pivotAt - size * pivot, pivotAt + size * (1 - pivot)]
//
// A live ContentSizeFitter on the element replaces the size on the axes it fits (ContentSizeFitter.h).
//
// The parent rectangle is the nearest ancestor's RectTransform, or the canvas itself; objects in
// between without one pass their parent's rectangle through. A child of a live layout group is
// placed by the group instead (LayoutGroup.h). A Canvas on the element's own object makes the element
// the whole canvas. Outside any canvas the parent is the screen at one unit per pixel.
//
// Everything is computed on demand from the current fields, so nothing goes stale. Rectangles are
// axis-aligned: the Transform's rotation does not apply to UI. Its scale (x and y, taken as sizes) does,
// so that a counter can punch and a panel pop: an element's own scale sizes its rectangle about its
// pivot, and the scale of an ancestor below the canvas sizes the offsets and sizes of everything under
// it (anchoredPosition, sizeDelta, a layout group's cells, spacing and padding); the renderer sizes text
// and corner radii by it too (CanvasScale). At scale 1 every rectangle is exactly as without it.
//
// A world object that flies to a UI element (a coin to the money counter) flies to
//
//   element.FlightPoint(depth)  =  WorldPointAtCentre(the shown view, depth)
//
// the world point `depth` units along the view's forward axis that shows on screen at the centre of
// the element's rectangle, the view being what the player sees this frame (Camera::ShownView: the
// view camera's lens, from the glide's pose while the view glides between cameras). The flier reads
// it afresh every frame, so it ends on the element as the player sees it, whichever camera is live,
// wherever it moves and however the window is sized. With no view camera there is no such point:
// FlightPoint answers false.
//
// Units: canvas units with y up (Canvas.h), except where a name says screen (pixels, origin top-left,
// y down, as Input reports them). Local coordinates are canvas units from the pivot, y up.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/SceneObject.h"
#include "platform/ui/CameraView.h"
#include "platform/ui/UiRect.h"

namespace tide {

class Canvas;

class RectTransform : public Component {
public:
    // Out of line: code that uses the type also links the file that registers it by name.
    ~RectTransform() override;

    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    template <class B>
    static void Describe(B& b) {
        b.Field("anchorMin", &RectTransform::anchorMin);
        b.Field("anchorMax", &RectTransform::anchorMax);
        b.Field("pivot", &RectTransform::pivot);
        b.Field("anchoredPosition", &RectTransform::anchoredPosition);
        b.Field("sizeDelta", &RectTransform::sizeDelta);
    }

    // The canvas this element is laid out on (on its object or an ancestor), or null.
    Canvas* canvas() const;

    // The element's rectangle in canvas units, from the canvas's lower-left corner.
    UiRect CanvasRect() const;
    // The same around the pivot: local coordinates of the corners.
    UiRect rect() const;
    glm::vec2 size() const { return CanvasRect().size(); }

    // On screen, in pixels.
    UiRect ScreenRect() const;
    glm::vec2 ScreenPosition() const;  // the pivot
    bool ContainsScreenPoint(glm::vec2 screenPoint) const;

    // A screen point in this element's local coordinates, for a UI drawn directly over the screen
    // (no camera): canvas units from the pivot, y up. Points outside the rectangle convert too.
    glm::vec2 ScreenPointToLocal(glm::vec2 screenPoint) const;
    glm::vec2 LocalToScreenPoint(glm::vec2 local) const;

    // The world point in front of `camera`, `depth` along its forward axis, that appears on screen at
    // this element's pivot: where a 3D object must be to look as if it sat on the element.
    // `camera.screenSize` may differ from the UI's screen: the point keeps its fraction of the screen.
    glm::vec3 WorldPoint(const CameraView& camera, float depth) const;
    // The same at the rectangle's centre rather than its pivot.
    glm::vec3 WorldPointAtCentre(const CameraView& camera, float depth) const;
    // The flight rule above, with the view camera of the running engine.
    bool FlightPoint(float depth, glm::vec3& point) const;

    // The rectangle the children of `o` are laid out in: its RectTransform's, its canvas's, or those of
    // its nearest ancestor that has one; the screen when none has. Null means the scene root.
    UiRect ChildFrame(const SceneObject* o) const;

    // Where the anchors put this element inside `parent` (canvas units); the second form is given the
    // ancestors' scale (ParentScale) rather than walking for it.
    UiRect PlaceIn(const UiRect& parent) const;
    UiRect PlaceIn(const UiRect& parent, glm::vec2 parentScale) const;

    // The scale this element is drawn at: its own and its ancestors' below the canvas (x, y), and the
    // ancestors' alone, in which its anchoredPosition and sizeDelta are measured.
    glm::vec2 CanvasScale() const;
    glm::vec2 ParentScale() const;
    // `r` sized by this element's own scale about its pivot.
    UiRect ScaledAboutPivot(const UiRect& r) const;

private:
    UiRect Layout(glm::vec2& drawnScale) const;
    UiRect ChildFrame(const SceneObject* o, glm::vec2& childScale) const;
    // Pixels per canvas unit, and the screen size in pixels.
    float screenScale(glm::vec2& screen) const;
};

}  // namespace tide
