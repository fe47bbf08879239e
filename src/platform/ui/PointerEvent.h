#pragma once
// Pointer events of the UI, and the interfaces a component implements to receive them.
//
// The event system sends each event to one object: starting from the element the event concerns, the
// first object up the parent chain that has a live component implementing that event's interface.
// Every live component on that object implementing it receives the event.

#include <glm/vec2.hpp>

#include "platform/scene/Ref.h"

namespace tide {

class SceneObject;

struct PointerEvent {
    glm::vec2 position{0.0f};         // screen pixels, origin top-left, y down
    glm::vec2 pressPosition{0.0f};    // where the press began
    glm::vec2 delta{0.0f};            // drags: movement since the previous drag event
    Ref<SceneObject> pressedElement;  // the topmost element taking events where the press began
    Ref<SceneObject> currentElement;  // the one under the pointer now (down, up and click only)
    bool dragging = false;            // a drag began during this press
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) = 0;
};

// Goes to the object that received the press (found from the pressed element), wherever the pointer
// is when it lifts.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& e) = 0;
};

// The press lifted over the object that would receive the click at the press point.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& e) = 0;
};

// Drags go to the object found for IDragHandler at the press point, once the pointer has moved
// dragThreshold pixels from the press; that object also gets the begin and end, if it implements them.
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent& e) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEvent& e) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEvent& e) = 0;
};

}  // namespace tide
