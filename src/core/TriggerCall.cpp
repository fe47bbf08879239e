/*
 * Resolves the named operation on the target and invokes it without arguments when a matching
 * collider enters. Awake runs the same lookup purely to report wiring mistakes early and keeps
 * nothing from it.
 */
#include "core/TriggerCall.h"

#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Guard.h"
#include "platform/scene/Operation.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/scene/TypeInfo.h"

namespace raft {

void TriggerCall::Awake() {
    std::string problem;
    if (!tide::FindOperation(target, operation, "target", "operation", problem) && !problem.empty())
        tide::Log::Error("{}: {}", DebugName(), problem);
}

void TriggerCall::OnTriggerEnter(tide::Collider& other) {
    if (otherName.empty() || other.sceneObject().name == otherName) Call();
}

void TriggerCall::Call() {
    std::string problem;
    // Looked up on each call, so a target or operation changed since waking is respected. A null
    // result with an empty problem does nothing and logs nothing.
    if (const tide::MethodInfo* m = tide::FindOperation(target, operation, "target", "operation", problem)) {
        tide::Component& t = *target.get();
        tide::Guard(t, operation.c_str(), [&] { m->call(t, {}); });
    } else if (!problem.empty()) {
        tide::Log::Error("{}: entering does nothing: {}", DebugName(), problem);
    }
}

TIDE_COMPONENT(TriggerCall)

}  // namespace raft
