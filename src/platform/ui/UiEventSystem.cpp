/*
 * Turns the pointer's state into calls on UI components, in two steps per frame. BeginFrame
 * hit-tests the canvases and leaves what it found in pending_; UiEvents then takes that and runs
 * Press, Move and Release. Press picks the receivers once, and they stay fixed until Release
 * clears them. consumed_ and pressHit_ change already in BeginFrame, while pressed_ and dragging_
 * change only as the events go out.
 */
#include "platform/ui/UiEventSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Guard.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace tide {

namespace {

SceneObject* ParentOf(const SceneObject& o) {
    const Transform* p = o.transform.parent();
    return p ? &p->sceneObject() : nullptr;
}

template <class H>
bool Handles(const SceneObject& o) {
    for (const auto& c : o.components())
        if (c->IsAlive() && c->isLive() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

// The first object from `from` up the parent chain with a live handler of that kind.
template <class H>
SceneObject* Receiver(SceneObject* from) {
    for (SceneObject* o = from; o; o = ParentOf(*o))
        if (Handles<H>(*o)) return o;
    return nullptr;
}

bool TakesEvents(const SceneObject& o) {
    for (const auto& c : o.components()) {
        const auto* g = dynamic_cast<const Graphic*>(c.get());
        if (g && g->IsAlive() && g->isLive() && g->TakesPointerEvents()) return true;
    }
    return false;
}

}  // namespace

UiEventSystem::UiEventSystem(Engine& engine) : EngineSystem(SystemPlace::UiEvents), engine_(engine) {}

glm::vec2 UiEventSystem::screenSize() const { return glm::vec2(engine_.screenSize()); }

void UiEventSystem::AddCanvas(Canvas& canvas) {
    // Adding a canvas twice keeps its first place, which matters because list order settles ties
    // in Raycast.
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}

void UiEventSystem::RemoveCanvas(Canvas& canvas) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &canvas), canvases_.end());
}

SceneObject* UiEventSystem::HitTree(SceneObject& o, glm::vec2 screenPoint) const {
    // An inactive object hides its whole branch from the search, not just itself.
    if (!o.IsAlive() || !o.activeInHierarchy()) return nullptr;
    if (const auto* c = o.GetComponent<Canvas>(); c && !c->isLive()) return nullptr;
    const auto& children = o.transform.children();
    // Children are tried before the parent's own rectangle is tested, so a child that sticks out
    // of its parent can still be hit there.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (SceneObject* hit = HitTree((*it)->sceneObject(), screenPoint)) return hit;
    if (!TakesEvents(o)) return nullptr;
    const auto* rt = o.GetComponent<RectTransform>();
    return rt && rt->ContainsScreenPoint(screenPoint) ? &o : nullptr;
}

SceneObject* UiEventSystem::Raycast(glm::vec2 screenPoint) const {
    // Topmost first: higher sortOrder, then the one enabled later.
    order_.assign(canvases_.rbegin(), canvases_.rend());
    // The sort must be stable to keep the reversed order among equals. Canvases A (order 0), B (5)
    // and C (0), enabled in that order, are reversed to C, B, A and sorted to B, C, A.
    std::stable_sort(order_.begin(), order_.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder > b->sortOrder; });
    for (Canvas* c : order_) {
        // A canvas inside another is hit as part of the outer one's tree.
        const SceneObject* parent = ParentOf(c->sceneObject());
        // The sortOrder of a nested canvas therefore plays no part in this search.
        if (parent && parent->GetComponentInParent<Canvas>(true)) continue;
        if (SceneObject* hit = HitTree(c->sceneObject(), screenPoint)) return hit;
    }
    return nullptr;
}

bool UiEventSystem::PointerOverUi() const { return Raycast(engine_.input().position()) != nullptr; }

void UiEventSystem::BeginFrame() {
    const Input& in = engine_.input();
    pending_ = Pending{};
    pending_.position = in.position();
    const bool down = in.PointerWentDown();
    // A press while one is held means its release was in this frame too.
    if (pressing_ && (in.PointerWentUp() || down)) {
        pending_.endPress = true;
        // Looked up now rather than in UiEvents, so changes to the UI made in between do not alter
        // what the release landed on.
        pending_.endHit = Raycast(pending_.position);
    }
    if (down) {
        pending_.press = true;
        pending_.pressEnds = !in.PointerHeld();
        pending_.pressHit = Raycast(pending_.position);
        consumed_ = pending_.pressHit.get() != nullptr;
        pressHit_ = pending_.pressHit;
    } else if (!pressing_) {
        // pressing_ is still set in the frame of the release, as Release runs later in UiEvents.
        // These are therefore cleared one frame after it, and game code still sees the press as
        // consumed in the release frame.
        consumed_ = false;
        pressHit_ = nullptr;
    }
}

void UiEventSystem::UiEvents() {
    const Pending p = std::exchange(pending_, Pending{});
    // The old press must end first, because Press overwrites its receivers.
    if (p.endPress) Release(p.endHit.get(), p.position);
    if (p.press) {
        Press(p.pressHit.get(), p.position);
        // A tap within one frame is released on the element it pressed, at the same position, so
        // its click receiver matches.
        if (p.pressEnds) Release(p.pressHit.get(), p.position);
    } else if (pressing_) {
        Move(p.position);
    }
}

PointerEvent UiEventSystem::Event(glm::vec2 position, SceneObject* current) const {
    PointerEvent e;
    e.position = position;
    e.pressPosition = pressPosition_;
    e.pressedElement = pressed_;
    e.currentElement = current;
    e.dragging = dragging_;
    return e;
}

template <class H>
void UiEventSystem::Send(const Ref<SceneObject>& receiver, const char* handler, void (H::*call)(const PointerEvent&),
                         const PointerEvent& e) {
    SceneObject* o = receiver.get();
    if (!o) return;
    // A handler may add or remove components: go over the ones there now, each checked again.
    targets_.clear();
    // The list is gathered before any call, so a component added by a handler does not get this
    // event.
    for (const auto& c : o->components())
        if (c->IsAlive() && c->isLive() && dynamic_cast<H*>(c.get())) targets_.emplace_back(c.get());
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        Component* c = targets_[i].get();
        if (!c || !c->isLive()) continue;
        H* h = dynamic_cast<H*>(c);
        Guard(*c, handler, [&] { (h->*call)(e); });
    }
    targets_.clear();
}

void UiEventSystem::Press(SceneObject* hit, glm::vec2 position) {
    // Set even when the press hit nothing; the receivers are then empty and nothing is sent, but
    // the press is still followed to its release.
    pressing_ = true;
    dragging_ = false;
    pressPosition_ = last_ = position;
    pressed_ = hit;
    // Each kind is searched for separately, so one press can serve several objects: a button may
    // take the click while a parent above it takes the drag.
    downTo_ = Receiver<IPointerDownHandler>(hit);
    upTo_ = Receiver<IPointerUpHandler>(hit);
    clickTo_ = Receiver<IPointerClickHandler>(hit);
    dragTo_ = Receiver<IDragHandler>(hit);
    Send(downTo_, "OnPointerDown", &IPointerDownHandler::OnPointerDown, Event(position, hit));
}

void UiEventSystem::Move(glm::vec2 position) {
    // The distance is measured from the press point. With a threshold of 10, a press at (100, 100)
    // moved to (106, 108) is exactly 10 away and starts the drag. Once started, it goes on even if
    // the pointer comes back. Begin and end go to the object found through IDragHandler.
    if (!dragging_ && dragTo_ && glm::distance(position, pressPosition_) >= dragThreshold) {
        dragging_ = true;
        Send(dragTo_, "OnBeginDrag", &IBeginDragHandler::OnBeginDrag, Event(position, nullptr));
    }
    if (dragging_ && position != last_) {
        PointerEvent e = Event(position, nullptr);
        // Covers only the step since the last Move, even on the first drag event: moving from 100
        // to 106 to 112 starts the drag at 112 with a delta of 6, not 12.
        e.delta = position - last_;
        Send(dragTo_, "OnDrag", &IDragHandler::OnDrag, e);
    }
    last_ = position;
}

void UiEventSystem::Release(SceneObject* hit, glm::vec2 position) {
    // Delivers the last movement before the up event, and can itself start a drag in the release
    // frame.
    Move(position);
    const PointerEvent e = Event(position, hit);
    Send(upTo_, "OnPointerUp", &IPointerUpHandler::OnPointerUp, e);
    // Receivers are compared, not the elements hit, so pressing a button's label and releasing on
    // its icon still clicks. A release off the UI finds no receiver and sends none. A drag does
    // not cancel the click; the event's dragging flag tells the handler.
    if (SceneObject* click = clickTo_.get(); click && Receiver<IPointerClickHandler>(hit) == click)
        Send(clickTo_, "OnPointerClick", &IPointerClickHandler::OnPointerClick, e);
    if (dragging_) Send(dragTo_, "OnEndDrag", &IEndDragHandler::OnEndDrag, e);
    // Cleared only after the sends, so dragging() and pressedElement() still answer for this press
    // inside the handlers.
    pressing_ = false;
    dragging_ = false;
    pressed_.Reset();
    downTo_.Reset();
    upTo_.Reset();
    clickTo_.Reset();
    dragTo_.Reset();
}

}  // namespace tide
