#pragma once
// Counts the allocations made on this thread while a CountedAllocations is alive (the engine binary's
// global operator new is replaced in Allocations.cpp): for loops that must not allocate.

namespace tide::test {

class CountedAllocations {
public:
    CountedAllocations();
    ~CountedAllocations();
    CountedAllocations(const CountedAllocations&) = delete;
    CountedAllocations& operator=(const CountedAllocations&) = delete;
    int count() const;
};

}  // namespace tide::test
