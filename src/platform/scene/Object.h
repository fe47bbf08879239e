#pragma once
// Base of everything that lives in a scene and can be destroyed: scene objects and components.
// Each Object holds a slot in a global handle table; Ref<T> keeps (slot, generation) and so tests
// false as soon as its target is marked for destruction, long before the memory goes.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tide {

// Content errors: what a managed engine would throw and carry on from. The engine catches them around
// every handler, logs one line naming the object and handler, and skips the rest of that handler.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A dead or empty Ref was dereferenced.
class NullRefError : public ContentError {
public:
    using ContentError::ContentError;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // False once Destroy has marked it (the engine's null test).
    bool IsAlive() const { return !marked_; }
    // "/Raft/Player" for objects, "/Raft/Player:StackManager" for components.
    virtual std::string DebugName() const = 0;

    uint32_t handleIndex() const { return index_; }
    uint32_t handleGeneration() const { return generation_; }

protected:
    // Ends every Ref to this object. The memory stays until the engine frees it.
    void MarkDestroyed();

private:
    uint32_t index_;
    uint32_t generation_;
    bool marked_ = false;
};

namespace handles {
inline constexpr uint32_t kNone = 0xffffffffu;
// The live object behind (index, generation), or null.
Object* Resolve(uint32_t index, uint32_t generation);
// The name the object had when it was destroyed, while its slot is not reused; empty otherwise.
const std::string& DeadName(uint32_t index, uint32_t generation);
// Number of slots in use (tests and the debug overlay).
std::size_t LiveCount();
}  // namespace handles

}  // namespace tide
