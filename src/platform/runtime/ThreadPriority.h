#pragma once
// Background work (saves, settings writes) must never take the core from the frame: a worker lowers
// its own scheduling priority when it starts.

namespace tide {

// Lowers the calling thread's priority (niceness +10 on Linux; nothing elsewhere). Never fails loudly:
// a thread that cannot be lowered just runs as it is.
void LowerThisThreadPriority();

}  // namespace tide
