#include "platform/scene/Object.h"

#include <algorithm>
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
    const std::string* deadSuffix = nullptr;
};

// A name is a stretch of its record's text.
struct Entry {
    uint32_t offset;
    uint32_t length;
    uint32_t parent;
    char separator;
};

// One DeadNames' names, one after another in one text. A freed record keeps its capacity, so a
// rebuilt tree of the same size allocates nothing.
struct Record {
    std::string text;
    std::vector<Entry> entries;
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
constinit Table* g_table = nullptr;
inline Table& TheTable() {
    if (!g_table) [[unlikely]]
        g_table = new Table;
    return *g_table;
}

// A freed record keeps its buffers for the next tree only while they are no more than twice what its last
// tree used and under 4 KiB: a record reused by ever other trees would otherwise keep the largest it ever
// held, and a scene's teardown would leave a whole scene's worth behind.
constexpr std::size_t kKeptNameBytes = 4096;

template <class Buffer>
void Fit(Buffer& b) {
    if (b.capacity() > kKeptNameBytes || b.capacity() > 2 * b.size() + 64) Buffer(b.begin(), b.end()).swap(b);
}

void FreeRecord(Table& t, uint32_t record) {
    Record& r = t.records[record];
    if (r.text.size() > kKeptNameBytes) std::string().swap(r.text);
    if (r.entries.size() * sizeof(Entry) > kKeptNameBytes) std::vector<Entry>().swap(r.entries);
    Fit(r.text);
    Fit(r.entries);
    r.text.clear();
    r.entries.clear();
    r.nextFree = t.firstFreeRecord;
    t.firstFreeRecord = record;
}

// Every slot that names a record holds it; most releases leave others holding it.
inline void Release(Table& t, uint32_t record) {
    if (--t.records[record].users == 0) [[unlikely]]
        FreeRecord(t, record);
}

}  // namespace

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Blocks of 32 bytes, or of whole cache lines from 64 bytes up to 4 KiB; larger objects go to the heap.
// A class's new blocks are cut one after another from slabs aligned to a cache line, so that an object
// of one line or more starts on a line and the objects a pass walks in creation order (a school of
// fish) lie one after another, in as few lines as they can.
constexpr std::size_t kStep = 32;
constexpr std::size_t kLine = 64;
constexpr std::size_t kClasses = 128;
constexpr std::size_t kSlabBytes = 16 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible on purpose: objects freed while statics are torn down still find it. What
// is in the lists and slabs when a thread ends stays with the process (only the main thread makes
// objects).
struct BlockPool {
    FreeBlock* lists[kClasses];
    // The rest of each class's current slab.
    char* next[kClasses];
    char* end[kClasses];
};

BlockPool& Pool() {
    constinit thread_local BlockPool pool{};
    return pool;
}

std::size_t BlockBytes(std::size_t size) { return size <= kStep ? kStep : (size + kLine - 1) & ~(kLine - 1); }
std::size_t ClassOf(std::size_t size) { return BlockBytes(size) / kStep; }

[[gnu::noinline]] void* CutBlock(BlockPool& pool, std::size_t c) {
    const std::size_t bytes = c * kStep;
    if (static_cast<std::size_t>(pool.end[c] - pool.next[c]) < bytes) {
        const std::size_t slab = std::max(kSlabBytes, bytes);
        pool.next[c] = static_cast<char*>(::operator new(slab, std::align_val_t{kLine}));
        pool.end[c] = pool.next[c] + slab;
    }
    void* p = pool.next[c];
    pool.next[c] += bytes;
    return p;
}

}  // namespace

void* Object::operator new(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (!kPooled || c >= kClasses) return ::operator new(size);
    BlockPool& pool = Pool();
    if (FreeBlock* b = pool.lists[c]) {
        pool.lists[c] = b->next;
        return b;
    }
    return CutBlock(pool, c);
}

void* Object::operator new(std::size_t size, std::align_val_t a) {
    // Blocks of a line or more start on a line.
    if (!kPooled || static_cast<std::size_t>(a) > kLine || size < kLine) return ::operator new(size, a);
    return operator new(size);
}

void Object::operator delete(void* p, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    if (!kPooled || c >= kClasses) {
        ::operator delete(p, size);
        return;
    }
    BlockPool& pool = Pool();
    auto* b = static_cast<FreeBlock*>(p);
    b->next = pool.lists[c];
    pool.lists[c] = b;
}

void Object::operator delete(void* p, std::size_t size, std::align_val_t a) noexcept {
    if (!kPooled || static_cast<std::size_t>(a) > kLine || size < kLine) {
        ::operator delete(p, size, a);
        return;
    }
    operator delete(p, size);
}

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
    ++handles::detail::churn;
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

void Object::MarkDestroyed(DeadNames& names, uint32_t entry, const std::string* suffix) {
    if (marked_) return;
    Table& t = TheTable();
    Slot& s = t.slots[index_];
    ++t.records[names.record_].users;
    if (s.deadRecord != kNone) Release(t, s.deadRecord);
    s.deadRecord = names.record_;
    s.deadEntry = entry;
    s.deadSuffix = suffix;
    s.deadGeneration = generation_;
    ++t.live[index_].generation;
    marked_ = true;
    ++handles::detail::churn;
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
    r.nextFree = kNone;
    Add(kNone, '/', rootPath);
}

DeadNames::~DeadNames() { Release(TheTable(), record_); }

void DeadNames::Mark(std::span<const Member> members) {
    Table& t = TheTable();
    // The tables' storage held in locals: a slot's pointer written below could otherwise be the
    // vectors' own, read again for every member.
    Slot* const slots = t.slots.data();
    handles::detail::Live* const live = t.live.data();
    Record* const records = t.records.data();
    const uint32_t record = record_;
    uint32_t marked = 0;
    for (const Member& m : members) {
        Object& o = *m.object;
        if (o.marked_) continue;
        Slot& s = slots[o.index_];
        // As Release, with the table's records in hand; this record is held, so never the one freed.
        if (s.deadRecord != kNone && --records[s.deadRecord].users == 0) [[unlikely]]
            FreeRecord(t, s.deadRecord);
        s.deadRecord = record;
        s.deadEntry = m.entry;
        s.deadSuffix = m.suffix;
        s.deadGeneration = o.generation_;
        ++live[o.index_].generation;
        o.marked_ = true;
        ++marked;
    }
    // Held by this record all along, so no release above could free it.
    t.records[record_].users += marked;
    handles::detail::churn += marked;
}

uint32_t DeadNames::Add(uint32_t parent, char separator, std::string_view name) {
    Record& r = TheTable().records[record_];
    r.entries.push_back({static_cast<uint32_t>(r.text.size()), static_cast<uint32_t>(name.size()), parent, separator});
    r.text.append(name);
    return static_cast<uint32_t>(r.entries.size() - 1);
}

namespace handles {

std::string DeadName(uint32_t index, uint32_t generation) {
    const Table& t = TheTable();
    if (index >= t.slots.size()) return {};
    const Slot& s = t.slots[index];
    if (s.deadGeneration != generation || s.deadRecord == kNone) return {};
    const Record& r = t.records[s.deadRecord];
    std::vector<uint32_t> chain;
    for (uint32_t e = s.deadEntry; e != kNone; e = r.entries[e].parent) chain.push_back(e);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Entry& e = r.entries[*it];
        if (e.parent != kNone) out += e.separator;
        out.append(r.text, e.offset, e.length);
    }
    if (s.deadSuffix) {
        out += ':';
        out += *s.deadSuffix;
    }
    return out;
}

std::size_t LiveCount() { return TheTable().liveCount; }
uint64_t ChurnCount() { return detail::churn; }

std::size_t DeadNameBytes() {
    std::size_t bytes = 0;
    for (const Record& r : TheTable().records) bytes += r.text.capacity() + r.entries.capacity() * sizeof(Entry);
    return bytes;
}

}  // namespace handles
}  // namespace tide
