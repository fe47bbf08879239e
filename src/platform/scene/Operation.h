#pragma once
// An operation a scene names by hand (a button's click, a volume's call): a target component and the
// name of one of the operations its type declares (b.Method) that takes no arguments. The fields'
// own names go into the message, so the fix can be read off it.

#include <string>

#include "platform/scene/Ref.h"

namespace tide {

class Component;
struct MethodInfo;

// The operation, or null with `problem` saying why (empty when neither field is set).
const MethodInfo* FindOperation(const Ref<Component>& target, const std::string& operation, const char* targetField,
                                const char* operationField, std::string& problem);

}  // namespace tide
