#pragma once
// Component: a piece of behaviour or data on a scene object. The engine calls its handlers at
// the moments the life-cycle table in runtime/Engine.h lists. Behaviour adds the enabled flag.
// Handlers are public virtuals; a type that does not override Update or FixedUpdate is never
// visited by those passes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Scheduler.h"
#include "platform/scene/Object.h"
#include "platform/scene/Ref.h"

namespace tide {

class SceneObject;
class Transform;
class Scene;
struct TypeInfo;
class Collider;
class Collider2D;
struct Collision2D;
struct ControllerHit;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& sceneObject() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;
    const TypeInfo& type() const { return *type_; }
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const { return tag() == t; }
    std::string DebugName() const override;

    // Enabled and on an active object, with its enable handler called.
    bool isLive() const { return live_; }
    bool isAwake() const { return awake_; }
    // Its Start has run; a type with no Start, Update or FixedUpdate counts as started once enabled.
    bool isStarted() const { return started_; }
    // Handler order: execution order of the type, then creation order.
    static bool OrderLess(const Component& a, const Component& b);

    // Handlers, in life-cycle order.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnControllerColliderHit(const ControllerHit&) {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Looking up siblings and relatives (see SceneObject).
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Routines owned by this component.
    RoutineHandle StartRoutine(Routine&& routine);
    // Starts the routine-returning operation declared under that name.
    RoutineHandle StartRoutine(std::string_view name);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRunning(RoutineHandle handle) const;

    // Calls of a declared operation by name, in scaled game time. They keep running while the
    // component is disabled or its object inactive, and end when the component is destroyed.
    void CallLater(std::string_view name, float delay);
    void CallRepeating(std::string_view name, float first, float period);
    void CancelCalls(std::string_view name);
    void CancelCalls();
    bool IsCallPending(std::string_view name) const;

private:
    friend class SceneObject;
    friend class Scene;
    friend class Scheduler;
    friend class HandlerList;

    friend class Behaviour;

    // The flags first: they fill the room the object header leaves, and a component's bookkeeping
    // then fits one cache line.
    bool awake_ = false;
    bool live_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyQueued_ = false;
    bool ownEnabled_ = true;
    // Its object's activeInHierarchy, kept here by the object so that isActiveAndEnabled reads only
    // the component.
    bool objectActive_ = true;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint64_t sequence_ = 0;  // creation order; breaks ties within an execution order
    // Positions in the per-frame and per-step lists, or -1.
    int32_t updateSlot_ = -1;
    int32_t fixedSlot_ = -1;
    // Heads of this component's routines and calls in the scheduler's tables.
    uint32_t firstRoutine_ = 0xffffffffu;
    uint32_t firstCall_ = 0xffffffffu;

protected:
    // Behaviour's enabled flag changes go through here.
    void SetEnabledInternal(bool enabled);
};

class Behaviour : public Component {
public:
    bool enabled() const { return ownEnabled_; }
    void SetEnabled(bool enabled) { SetEnabledInternal(enabled); }
    // Enabled and on an active object.
    bool isActiveAndEnabled() const { return ownEnabled_ && objectActive_; }
};

}  // namespace tide
