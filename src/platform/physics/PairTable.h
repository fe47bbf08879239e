#pragma once
// A map from a pair of ids to a slot number, for the contact lists of the physics worlds: open
// addressing with linear probing, so lookups touch one or two cache lines and a warm table never
// allocates. Deletion shifts the following entries back instead of leaving tombstones.

#include <cstdint>
#include <vector>

namespace tide {

class PairTable {
public:
    static constexpr uint32_t kNone = 0xffffffffu;

    // The key of an unordered pair: the same whichever id comes first.
    static uint64_t Key(uint32_t a, uint32_t b) {
        return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
    }

    // The value stored under `key`, or kNone.
    uint32_t Find(uint64_t key) const;
    // Stores `value` under `key`, replacing what was there.
    void Insert(uint64_t key, uint32_t value);
    void Erase(uint64_t key);
    void Clear();
    std::size_t size() const { return size_; }

private:
    static constexpr uint64_t kEmpty = ~uint64_t{0};
    std::size_t Home(uint64_t key) const;
    void Grow();

    std::vector<uint64_t> keys_;
    std::vector<uint32_t> values_;
    std::size_t size_ = 0;
    std::size_t mask_ = 0;
};

}  // namespace tide
