#include "platform/scene/Object.h"

#include <vector>

namespace tide {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
    uint32_t nextFree = handles::kNone;
    // Generation at which the dead name below was recorded.
    uint32_t deadGeneration = handles::kNone;
    std::string deadName;
};

struct Table {
    std::vector<Slot> slots;
    uint32_t firstFree = handles::kNone;
    std::size_t live = 0;
};

// Scene objects live on the main thread only, so the table needs no lock.
Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

Object::Object() {
    Table& t = TheTable();
    if (t.firstFree != handles::kNone) {
        index_ = t.firstFree;
        t.firstFree = t.slots[index_].nextFree;
    } else {
        index_ = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& s = t.slots[index_];
    s.object = this;
    generation_ = s.generation;
    ++t.live;
}

Object::~Object() {
    Table& t = TheTable();
    Slot& s = t.slots[index_];
    if (!marked_) ++s.generation;
    s.object = nullptr;
    s.nextFree = t.firstFree;
    t.firstFree = index_;
    --t.live;
}

void Object::MarkDestroyed() {
    if (marked_) return;
    Slot& s = TheTable().slots[index_];
    s.deadName = DebugName();
    s.deadGeneration = generation_;
    ++s.generation;
    marked_ = true;
}

namespace handles {

Object* Resolve(uint32_t index, uint32_t generation) {
    const Table& t = TheTable();
    if (index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[index];
    return s.generation == generation ? s.object : nullptr;
}

const std::string& DeadName(uint32_t index, uint32_t generation) {
    static const std::string none;
    const Table& t = TheTable();
    if (index >= t.slots.size()) return none;
    const Slot& s = t.slots[index];
    return s.deadGeneration == generation ? s.deadName : none;
}

std::size_t LiveCount() { return TheTable().live; }

}  // namespace handles
}  // namespace tide
