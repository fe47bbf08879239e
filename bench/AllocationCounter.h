#pragma once
// Counts calls of the global operator new on this thread. The benchmark binary replaces the global
// allocation functions (AllocationCounter.cpp), so every allocation the engine makes is seen here.

#include <cstdint>

namespace bench {

uint64_t AllocationCount();

}  // namespace bench
