#pragma once
// A transform's children, in order. Most transforms have none or one: the first child is kept inside
// the list itself, so that walking a lone child (marking it dirty after its parent moved) reads no
// memory beyond the parent's own line. More children go to the heap, as in a vector.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>

namespace tide {

class Transform;

class ChildList {
public:
    using value_type = Transform*;
    using iterator = Transform**;
    using const_iterator = Transform* const*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    ChildList() = default;
    // It points into itself: a transform never moves, and neither does its list.
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;
    ~ChildList() {
        if (data_ != &first_) delete[] data_;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Transform* operator[](std::size_t i) const { return data_[i]; }
    Transform*& operator[](std::size_t i) { return data_[i]; }
    Transform* at(std::size_t i) const {
        if (i >= size_) throw std::out_of_range("child index out of range");
        return data_[i];
    }
    Transform* front() const { return data_[0]; }
    Transform* back() const { return data_[size_ - 1]; }

    iterator begin() { return data_; }
    iterator end() { return data_ + size_; }
    const_iterator begin() const { return data_; }
    const_iterator end() const { return data_ + size_; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    void push_back(Transform* t) {
        if (size_ == capacity_) Grow();
        data_[size_++] = t;
    }
    iterator insert(const_iterator at, Transform* t) {
        const std::size_t i = static_cast<std::size_t>(at - data_);
        push_back(t);
        std::rotate(data_ + i, data_ + size_ - 1, data_ + size_);
        return data_ + i;
    }
    iterator erase(const_iterator at) {
        const std::size_t i = static_cast<std::size_t>(at - data_);
        std::move(data_ + i + 1, data_ + size_, data_ + i);
        --size_;
        return data_ + i;
    }
    // New places hold null. Both keep the storage, as a vector's do.
    void resize(std::size_t n) {
        while (size_ < n) push_back(nullptr);
        size_ = static_cast<uint32_t>(n);
    }
    void clear() { size_ = 0; }

private:
    void Grow() {
        const uint32_t capacity = capacity_ * 2 + 2;
        auto* grown = new Transform*[capacity];
        std::copy(data_, data_ + size_, grown);
        if (data_ != &first_) delete[] data_;
        data_ = grown;
        capacity_ = capacity;
    }

    Transform** data_ = &first_;
    uint32_t size_ = 0;
    uint32_t capacity_ = 1;
    Transform* first_ = nullptr;
};

}  // namespace tide
