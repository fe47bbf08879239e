#pragma once
// The targets log what they refuse; a fuzz run would drown in it.
#include "platform/log/Log.h"

inline void QuietLogOnce() {
    static const bool quiet = [] {
        tide::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
}
