#pragma once
// Base of everything that lives in a scene and can be destroyed: scene objects and components.
// Each Object holds a slot in a global handle table; Ref<T> keeps (slot, generation) and so tests
// false as soon as its target is marked for destruction, long before the memory goes.

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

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

class DeadNames;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects and components are made and freed all the time (template copies, the tail, coins): their
    // memory comes from per-size free lists and slabs kept by each thread, not from the general heap.
    // Sanitizer builds use the heap, so that a use after free is still caught.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t a);
    static void operator delete(void* p, std::size_t size, std::align_val_t a) noexcept;

    // False once Destroy has marked it (the engine's null test).
    bool IsAlive() const { return !marked_; }
    // "/Raft/Player" for objects, "/Raft/Player:StackManager" for components.
    virtual std::string DebugName() const = 0;

    uint32_t handleIndex() const { return index_; }
    uint32_t handleGeneration() const { return generation_; }

protected:
    // Ends every Ref to this object, which keeps DebugName() as its dead name. The memory stays until the
    // engine frees it.
    void MarkDestroyed();
    // The same, with the dead name kept as `entry` of `names` (a whole tree at once, nothing formatted),
    // followed by ':' and `suffix` when one is given (a component after its object's entry; the text
    // must outlive every Ref, as a type's name does).
    void MarkDestroyed(DeadNames& names, uint32_t entry, const std::string* suffix = nullptr);
    // Alive again under a new generation, for a pooled copy being reused: Refs from its earlier life
    // stay false and keep its dead name.
    void Revive();

private:
    friend class DeadNames;
    uint32_t index_;
    uint32_t generation_;
    bool marked_ = false;
};

// The names of what one Destroy call marks, kept for the error a dead Ref gives later: the root's path
// once, then each member's own name after its parent's entry, so marking a deep tree formats no path.
// The text is joined only when an error asks for it; the names stay while a member's slot refers to them.
class DeadNames {
public:
    static constexpr uint32_t kRoot = 0;

    explicit DeadNames(std::string_view rootPath);
    ~DeadNames();
    DeadNames(const DeadNames&) = delete;
    DeadNames& operator=(const DeadNames&) = delete;

    // An entry named `name` below `parent`, read as the parent's text, `separator`, `name`.
    uint32_t Add(uint32_t parent, char separator, std::string_view name);

    // Marks each member not marked yet, as MarkDestroyed with these names would one by one.
    struct Member {
        Object* object;
        uint32_t entry;
        const std::string* suffix;
    };
    void Mark(std::span<const Member> members);

private:
    friend class Object;
    uint32_t record_;
};

namespace handles {
inline constexpr uint32_t kNone = 0xffffffffu;

namespace detail {
struct Live {
    Object* object;
    uint32_t generation;
};
// The part of the handle table every Ref reads, kept flat so a lookup is two loads and a compare.
// Scene objects live on the main thread only, so the table needs no lock.
struct LiveTable {
    Live* slots = nullptr;
    uint32_t size = 0;
};
inline constinit LiveTable live{};
// Objects made, marked or revived (ChurnCount).
inline constinit uint64_t churn = 0;
}  // namespace detail

// The live object behind (index, generation), or null.
inline Object* Resolve(uint32_t index, uint32_t generation) {
    if (index >= detail::live.size) return nullptr;
    const detail::Live& s = detail::live.slots[index];
    return s.generation == generation ? s.object : nullptr;
}
// The name the object had when it was destroyed, until its slot's next object is destroyed; empty
// otherwise.
std::string DeadName(uint32_t index, uint32_t generation);
// Number of slots in use (tests and the debug overlay).
std::size_t LiveCount();
// Bytes held for dead names, free records included (tests and the soak).
std::size_t DeadNameBytes();
// Objects and components made or marked for destruction so far, a pooled copy's reuse included: a
// frame that leaves it as it was made and destroyed nothing (benchmarks tell quiet frames by it).
uint64_t ChurnCount();
}  // namespace handles

// A pooled copy's reuse comes for every object and component of it: kept inline.
inline void Object::Revive() {
    if (!marked_) return;
    generation_ = handles::detail::live.slots[index_].generation;
    marked_ = false;
    ++handles::detail::churn;
}

}  // namespace tide
