#include "platform/runtime/ThreadPriority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tide {

void LowerThisThreadPriority() {
#if defined(__linux__)
    // On Linux a thread's niceness is its own: PRIO_PROCESS with the thread's id.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    const int now = getpriority(PRIO_PROCESS, tid);
    setpriority(PRIO_PROCESS, tid, now + 10);
#endif
}

}  // namespace tide
