/*
 * Resolves the target, looks the name up in its type, and accepts the method only if it has a
 * `call` and an arity of 0. `problem` is written only on a refusal and never cleared, so a caller
 * that tests it must pass it in empty.
 */
#include "platform/scene/Operation.h"

#include <fmt/format.h>

#include "platform/scene/Component.h"
#include "platform/scene/TypeInfo.h"

namespace tide {

namespace {

std::string OperationNames(const TypeInfo& type) {
    std::string out;
    // The same test FindOperation accepts by, so the message doesn't suggest routines or methods
    // with arguments.
    for (const auto& m : type.methods)
        if (m.call && m.arity == 0) out += (out.empty() ? "" : ", ") + m.name;
    return out.empty() ? "(none)" : out;
}

}  // namespace

const MethodInfo* FindOperation(const Ref<Component>& targetRef, const std::string& operation, const char* targetField,
                                const char* operationField, std::string& problem) {
    Component* target = targetRef.get();
    // A destroyed target resolves to null as well, so with no operation named it passes silently,
    // like two unset fields.
    if (operation.empty()) {
        if (target) problem = fmt::format("{} {} is set but {} is empty", targetField, target->DebugName(), operationField);
        return nullptr;
    }
    if (!target) {
        // WasSet stays true after the target dies, which tells a destroyed target from one never
        // assigned.
        problem = targetRef.WasSet() ? fmt::format("{} of '{}' is gone (destroyed)", targetField, operation)
                                     : fmt::format("{} '{}' has no {}", operationField, operation, targetField);
        return nullptr;
    }
    const MethodInfo* m = target->type().FindMethod(operation);
    if (m && m->call && m->arity == 0) return m;
    // The null test must come first, since the next one reads through `m`; what remains has a
    // `call` but a nonzero arity.
    const std::string what = !m ? fmt::format("{} has no operation '{}'", target->DebugName(), operation)
                             : !m->call
                                 ? fmt::format("'{}' of {} is a routine; a call by name runs an operation", operation,
                                               target->DebugName())
                                 : fmt::format("operation '{}' of {} takes arguments; none are passed", operation,
                                               target->DebugName());
    problem = what + "; operations it has without arguments: " + OperationNames(target->type());
    return nullptr;
}

}  // namespace tide
