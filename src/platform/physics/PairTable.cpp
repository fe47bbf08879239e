#include "platform/physics/PairTable.h"

namespace tide {

std::size_t PairTable::Home(uint64_t key) const {
    // The finaliser of splitmix64: neighbouring ids land far apart.
    key ^= key >> 30;
    key *= 0xbf58476d1ce4e5b9ull;
    key ^= key >> 27;
    key *= 0x94d049bb133111ebull;
    key ^= key >> 31;
    return static_cast<std::size_t>(key) & mask_;
}

uint32_t PairTable::Find(uint64_t key) const {
    if (size_ == 0) return kNone;
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
        if (keys_[i] == key) return values_[i];
        if (keys_[i] == kEmpty) return kNone;
    }
}

void PairTable::Insert(uint64_t key, uint32_t value) {
    // At most half full, so probe runs stay short.
    if ((size_ + 1) * 2 > keys_.size()) Grow();
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
        if (keys_[i] == key) {
            values_[i] = value;
            return;
        }
        if (keys_[i] == kEmpty) {
            keys_[i] = key;
            values_[i] = value;
            ++size_;
            return;
        }
    }
}

void PairTable::Erase(uint64_t key) {
    if (size_ == 0) return;
    std::size_t i = Home(key);
    while (keys_[i] != key) {
        if (keys_[i] == kEmpty) return;
        i = (i + 1) & mask_;
    }
    // Shift later members of the run back into the hole when their home allows it.
    for (std::size_t j = (i + 1) & mask_; keys_[j] != kEmpty; j = (j + 1) & mask_) {
        const std::size_t home = Home(keys_[j]);
        // j may move to i when its home is not in the cyclic range (i, j].
        const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (between) continue;
        keys_[i] = keys_[j];
        values_[i] = values_[j];
        i = j;
    }
    keys_[i] = kEmpty;
    --size_;
}

void PairTable::Clear() {
    for (uint64_t& k : keys_) k = kEmpty;
    size_ = 0;
}

void PairTable::Grow() {
    std::vector<uint64_t> oldKeys = std::move(keys_);
    std::vector<uint32_t> oldValues = std::move(values_);
    const std::size_t capacity = oldKeys.empty() ? 64 : oldKeys.size() * 2;
    keys_.assign(capacity, kEmpty);
    values_.assign(capacity, kNone);
    mask_ = capacity - 1;
    size_ = 0;
    for (std::size_t i = 0; i < oldKeys.size(); ++i)
        if (oldKeys[i] != kEmpty) Insert(oldKeys[i], oldValues[i]);
}

}  // namespace tide
