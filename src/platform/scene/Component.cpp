/*
 * Ties a component to its object, scene and scheduler, and keeps no tables of its own. Requests
 * for routines and delayed calls are checked here, then go by way of object, scene and engine to
 * the scheduler, which holds them; a refused request schedules nothing. Names are looked up in the
 * component's type when the request is made, so a wrong name or arity is logged at once. The
 * functions at the end word the errors for failed handlers and dead references.
 */
#include "platform/scene/Component.h"

#include <fmt/format.h>

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Guard.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeInfo.h"

namespace tide {

// A pass over many components reads each one's bookkeeping in a single line.
static_assert(sizeof(Component) <= 64);

Transform& Component::transform() const { return object_->transform; }
Scene& Component::scene() const { return object_->scene(); }
const std::string& Component::tag() const { return object_->tag; }

std::string Component::DebugName() const {
    return fmt::format("{}:{}", object_ ? object_->path() : std::string("(detached)"), type_ ? type_->name : "?");
}

// The type's order decides first: a component of order -5 created last still comes before one of
// order 0. At equal orders, sequence 3 comes before sequence 7.
bool Component::OrderLess(const Component& a, const Component& b) {
    const int oa = a.type_->executionOrder, ob = b.type_->executionOrder;
    if (oa != ob) return oa < ob;
    return a.sequence_ < b.sequence_;
}

void Component::SetEnabledInternal(bool enabled) {
    // Setting the same value again must not reach the scene as a change. A new value is stored
    // before the scene is told, and without an object it is only stored.
    if (ownEnabled_ == enabled) return;
    ownEnabled_ = enabled;
    if (object_) scene().EnabledChanged(*this);
}


RoutineHandle Component::StartRoutine(Routine&& routine) {
    if (!routine.valid()) return {};
    if (!IsAlive()) {
        Log::Error("cannot start a routine on {}: it is being destroyed", DebugName());
        return {};
    }
    // Only the object's state counts here: a disabled component on an active object may still
    // start routines.
    if (!object_->activeInHierarchy()) {
        Log::Error("cannot start a routine on {}: its object is inactive", DebugName());
        return {};
    }
    return scene().engine().scheduler().Start(std::move(routine), *this);
}

RoutineHandle Component::StartRoutine(std::string_view name) {
    const MethodInfo* m = type_->FindMethod(name);
    if (!m || !m->routine) {
        Log::Error("{} has no routine named '{}'", DebugName(), name);
        return {};
    }
    if (m->arity != 0) {
        Log::Error("routine '{}' of {} takes {} argument(s); starting it by name passes none", name, DebugName(),
                   m->arity);
        return {};
    }
    return StartRoutine(m->routine(*this, {}));
}

void Component::StopRoutine(RoutineHandle handle) { scene().engine().scheduler().Stop(handle); }
void Component::StopAllRoutines() {
    // 0xffffffff marks an empty chain, so a component without routines skips the trip to the
    // scheduler.
    if (firstRoutine_ != 0xffffffffu) scene().engine().scheduler().StopAll(*this);
}
bool Component::IsRunning(RoutineHandle handle) const { return scene().engine().scheduler().IsRunning(handle); }

namespace {

const MethodInfo* CallTarget(const Component& c, std::string_view name) {
    const MethodInfo* m = c.type().FindMethod(name);
    if (!m || !m->call) {
        Log::Error("{} has no operation named '{}' to call by name", c.DebugName(), name);
        return nullptr;
    }
    if (m->arity != 0) {
        Log::Error("operation '{}' of {} takes {} argument(s); a call by name passes none", name, c.DebugName(),
                   m->arity);
        return nullptr;
    }
    return m;
}

}  // namespace

void Component::CallLater(std::string_view name, float delay) {
    if (!IsAlive()) return;
    // The period of -1 asks for a single call. CallRepeating lets through only periods above 0, so
    // the two can't be confused.
    if (const MethodInfo* m = CallTarget(*this, name)) scene().engine().scheduler().CallLater(*this, *m, delay, -1);
}

void Component::CallRepeating(std::string_view name, float first, float period) {
    if (!IsAlive()) return;
    // Written as a negation so that NaN, which is not above anything, is refused along with 0 and
    // negative periods.
    if (!(period > 0)) {
        Log::Error("repeating call '{}' on {} needs a period above 0, got {}", name, DebugName(), period);
        return;
    }
    if (const MethodInfo* m = CallTarget(*this, name))
        scene().engine().scheduler().CallLater(*this, *m, first, period);
}

void Component::CancelCalls(std::string_view name) { scene().engine().scheduler().CancelCalls(*this, name); }
void Component::CancelCalls() {
    if (firstCall_ != 0xffffffffu) scene().engine().scheduler().CancelCalls(*this, {});
}
bool Component::IsCallPending(std::string_view name) const {
    return scene().engine().scheduler().IsCallPending(*this, name);
}

void ReportHandlerError(const Component& c, const char* handler, const std::exception& e) {
    Log::Error("{} in {}.{}", e.what(), c.DebugName(), handler);
}

void ReportHandlerError(const Component& c, const char* handler) {
    Log::Error("unknown error in {}.{}", c.DebugName(), handler);
}

[[noreturn]] void ThrowNullRef(uint32_t index, uint32_t generation, const char*) {
    // kNone stands for no slot at all. For other indexes the name is found by slot and generation,
    // and it is lost once a later object in the same slot is destroyed, hence the unnamed message
    // below.
    if (index == handles::kNone) throw NullRefError("a reference that was never set was used");
    const std::string name = handles::DeadName(index, generation);
    if (name.empty()) throw NullRefError("a reference to a destroyed object was used");
    throw NullRefError(fmt::format("the destroyed object '{}' was used through a reference", name));
}

}  // namespace tide
