#pragma once
// Runs one handler of one component; a content error or any other exception thrown inside it is
// logged once with the component and handler, and the engine goes on with the next handler.

#include <exception>

#include "platform/log/Log.h"
#include "platform/scene/Component.h"

namespace tide {

void ReportHandlerError(const Component& c, const char* handler, const std::exception& e);
void ReportHandlerError(const Component& c, const char* handler);

// Inline where it is used: the catch costs nothing until a handler throws, and a call of its own would
// cost every handler a call.
template <class F>
[[gnu::always_inline]] inline void Guard(const Component& c, const char* handler, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ReportHandlerError(c, handler, e);
    } catch (...) {
        ReportHandlerError(c, handler);
    }
}

}  // namespace tide
