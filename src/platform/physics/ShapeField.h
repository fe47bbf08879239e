#pragma once
// A collider's shape field (center, size, radius, isTrigger, ...): it reads as the plain value, and a
// write tells the collider's physics world, which then takes it up at the next step. A step with no
// writes looks at no collider that did not move.
//
//   box.size = {2, 1, 1};          // counts at the next step
//   float x = box.size->x;         // members read through ->
//   box.size.x = 2;                // does not compile: assign the whole value
//
// The field is reflected as the value it holds (the same codec, the same text in scene files).

#include <utility>

namespace tide {

class Collider;

namespace detail {
// Out of line: writes are rare next to reads, and a write outside a world costs a test.
void ShapeFieldWritten(Collider& owner);
}  // namespace detail

template <class T>
class ShapeField {
public:
    using Wrapped = T;

    explicit ShapeField(Collider* owner, T value = T{}) : value_(std::move(value)), owner_(owner) {}
    // A copy is a lone value, tied to no collider (the reflection's clones and undo values).
    ShapeField(const ShapeField& other) : value_(other.value_) {}
    ShapeField& operator=(const ShapeField& other) { return *this = other.value_; }
    ShapeField& operator=(const T& value) {
        value_ = value;
        if (owner_) detail::ShapeFieldWritten(*owner_);
        return *this;
    }

    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }

    friend bool operator==(const ShapeField& a, const T& b) { return a.value_ == b; }

private:
    T value_;
    Collider* owner_ = nullptr;
};

}  // namespace tide
