#pragma once
// The UI's pointer events, and the screen the UI is laid out on. One per engine:
// engine.System<UiEventSystem>() (canvases make it when they are enabled).
//
// Each frame, right after input is read, it finds what a new press landed on: the topmost element
// taking pointer events at the press point, on the UI as the player last saw it. So game code can
// already ask pressConsumed() in its Update and leave a press on a button alone (the joystick does
// not start under a button). The events themselves go out in the frame's UI events phase, in this
// order: a press that ended (up, click, end of drag); then a new press (down, and for a tap inside
// one frame its up and click too); otherwise, for a held press, the drag.
//
// Hit order: canvases by sortOrder, higher first, the one enabled later first among equals; inside a
// canvas, later siblings before earlier ones and children before their parent, as they are drawn on
// top. An element takes events through a live graphic (Image, Label) that takes them (Graphic.h);
// elements on inactive objects, hidden images and everything under a disabled canvas take none.
//
// Who receives an event: see PointerEvent.h. Down, up and click go to receivers found from the
// pressed element, so up and the drag stay with the element where the press began wherever the
// pointer goes; a click needs the release to land where the same click receiver would be found.

#include <glm/vec2.hpp>

#include <vector>

#include "platform/runtime/EngineSystem.h"
#include "platform/scene/Ref.h"
#include "platform/ui/PointerEvent.h"

namespace tide {

class Engine;
class Canvas;
class Component;
class SceneObject;

class UiEventSystem final : public EngineSystem {
public:
    explicit UiEventSystem(Engine& engine);
    UiEventSystem(const UiEventSystem&) = delete;
    UiEventSystem& operator=(const UiEventSystem&) = delete;

    // The engine's screen (Engine::screenSize), in pixels.
    glm::vec2 screenSize() const;

    // How far, in pixels, the pointer moves from the press point before a drag begins.
    float dragThreshold = 10;

    // The topmost element taking pointer events at a screen point, or null.
    SceneObject* Raycast(glm::vec2 screenPoint) const;
    // An element taking pointer events is under the pointer (where it is, or last was).
    bool PointerOverUi() const;
    // The current press began on an element taking pointer events: true from the frame the pointer
    // went down through the frame it went up, already during that frame's Update. Game code that
    // reads the pointer directly skips such presses.
    bool pressConsumed() const { return consumed_; }
    // What the current press began on, as pressConsumed() knows it: the topmost element taking events
    // at the press point, from the frame it went down (already during that frame's Update) through
    // the frame it went up; null for presses off the UI and between presses.
    SceneObject* pressHit() const { return pressHit_.get(); }
    // The element the current press began on; null between presses and for presses off the UI.
    SceneObject* pressedElement() const { return pressed_.get(); }
    bool dragging() const { return dragging_; }

    // Canvases announce themselves while enabled.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

    void BeginFrame() override;
    void UiEvents() override;

private:
    SceneObject* HitTree(SceneObject& o, glm::vec2 screenPoint) const;
    void Press(SceneObject* hit, glm::vec2 position);
    void Move(glm::vec2 position);
    void Release(SceneObject* hit, glm::vec2 position);
    PointerEvent Event(glm::vec2 position, SceneObject* current) const;
    template <class H>
    void Send(const Ref<SceneObject>& receiver, const char* handler, void (H::*call)(const PointerEvent&),
              const PointerEvent& e);

    Engine& engine_;
    std::vector<Canvas*> canvases_;  // in the order they were enabled
    mutable std::vector<Canvas*> order_;
    std::vector<Ref<Component>> targets_;

    // What BeginFrame found, for UiEvents to send.
    struct Pending {
        bool endPress = false;  // the press held so far ended
        Ref<SceneObject> endHit;
        bool press = false;      // a new press
        bool pressEnds = false;  // ... that also ended this frame
        Ref<SceneObject> pressHit;
        glm::vec2 position{0.0f};
    } pending_;

    bool pressing_ = false;
    bool dragging_ = false;
    bool consumed_ = false;
    Ref<SceneObject> pressHit_;
    glm::vec2 pressPosition_{0.0f};
    glm::vec2 last_{0.0f};
    Ref<SceneObject> pressed_;
    Ref<SceneObject> downTo_, upTo_, clickTo_, dragTo_;
};

}  // namespace tide
