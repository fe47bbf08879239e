#include "platform/scene/Object.h"

#include <vector>

namespace tide {
namespace {

using handles::kNone;

// What a slot knows besides its live object: the free list and the dead name of its last destroyed object.
struct Slot {
    uint32_t nextFree = kNone;
    // Generation at which the dead name below was recorded.
    uint32_t deadGeneration = kNone;
    uint32_t deadRecord = kNone;
    uint32_t deadEntry = 0;
};

struct Entry {
    std::string name;
    uint32_t parent = kNone;
    char separator = '/';
};

// One DeadNames' entries. Entries past `used` are left over from an earlier use and keep their
// strings' capacity, so a rebuilt tree of the same shape allocates nothing.
struct Record {
    std::vector<Entry> entries;
    uint32_t used = 0;
    uint32_t users = 0;  // slots naming it, plus one while its DeadNames is open
    uint32_t nextFree = kNone;
};

struct Table {
    std::vector<handles::detail::Live> live;
    std::vector<Slot> slots;
    uint32_t firstFree = kNone;
    std::size_t liveCount = 0;
    std::vector<Record> records;
    uint32_t firstFreeRecord = kNone;
};

// Never destroyed, so objects that outlive static destruction still find their slots.
Table& TheTable() {
    static Table* table = new Table;
    return *table;
}

void Release(Table& t, uint32_t record) {
    Record& r = t.records[record];
    if (--r.users > 0) return;
    r.used = 0;
    r.nextFree = t.firstFreeRecord;
    t.firstFreeRecord = record;
}

}  // namespace

Object::Object() {
    Table& t = TheTable();
    if (t.firstFree != kNone) {
        index_ = t.firstFree;
        t.firstFree = t.slots[index_].nextFree;
    } else {
        index_ = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
        t.live.push_back({nullptr, 0});
        handles::detail::live = {t.live.data(), static_cast<uint32_t>(t.live.size())};
    }
    handles::detail::Live& s = t.live[index_];
    s.object = this;
    generation_ = s.generation;
    ++t.liveCount;
}

Object::~Object() {
    Table& t = TheTable();
    handles::detail::Live& s = t.live[index_];
    if (!marked_) ++s.generation;
    s.object = nullptr;
    t.slots[index_].nextFree = t.firstFree;
    t.firstFree = index_;
    --t.liveCount;
}

void Object::MarkDestroyed() {
    if (marked_) return;
    DeadNames names(DebugName());
    MarkDestroyed(names, DeadNames::kRoot);
}

void Object::MarkDestroyed(DeadNames& names, uint32_t entry) {
    if (marked_) return;
    Table& t = TheTable();
    Slot& s = t.slots[index_];
    ++t.records[names.record_].users;
    if (s.deadRecord != kNone) Release(t, s.deadRecord);
    s.deadRecord = names.record_;
    s.deadEntry = entry;
    s.deadGeneration = generation_;
    ++t.live[index_].generation;
    marked_ = true;
}

DeadNames::DeadNames(std::string_view rootPath) {
    Table& t = TheTable();
    if (t.firstFreeRecord != kNone) {
        record_ = t.firstFreeRecord;
        t.firstFreeRecord = t.records[record_].nextFree;
    } else {
        record_ = static_cast<uint32_t>(t.records.size());
        t.records.emplace_back();
    }
    Record& r = t.records[record_];
    r.users = 1;
    r.used = 0;
    r.nextFree = kNone;
    Add(kNone, '/', rootPath);
}

DeadNames::~DeadNames() { Release(TheTable(), record_); }

uint32_t DeadNames::Add(uint32_t parent, char separator, std::string_view name) {
    Record& r = TheTable().records[record_];
    if (r.used == r.entries.size()) r.entries.emplace_back();
    Entry& e = r.entries[r.used];
    e.name.assign(name);
    e.parent = parent;
    e.separator = separator;
    return r.used++;
}

namespace handles {

std::string DeadName(uint32_t index, uint32_t generation) {
    const Table& t = TheTable();
    if (index >= t.slots.size()) return {};
    const Slot& s = t.slots[index];
    if (s.deadGeneration != generation || s.deadRecord == kNone) return {};
    const std::vector<Entry>& entries = t.records[s.deadRecord].entries;
    std::vector<uint32_t> chain;
    for (uint32_t e = s.deadEntry; e != kNone; e = entries[e].parent) chain.push_back(e);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Entry& e = entries[*it];
        if (e.parent != kNone) out += e.separator;
        out += e.name;
    }
    return out;
}

std::size_t LiveCount() { return TheTable().liveCount; }

}  // namespace handles
}  // namespace tide
