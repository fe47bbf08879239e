#pragma once
// Ref<T>: a handle to a scene object or component that tests false once its target is destroyed.
// get() answers null quietly; -> and * on a dead or empty Ref throw NullRefError naming the target,
// which the engine turns into one logged error for the handler that made the mistake.

#include <concepts>
#include <cstddef>
#include <string>

#include "platform/scene/Object.h"

namespace tide {

[[noreturn]] void ThrowNullRef(uint32_t index, uint32_t generation, const char* typeName);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p && p->IsAlive()) {
            index_ = p->handleIndex();
            generation_ = p->handleGeneration();
        }
    }
    Ref(T& p) : Ref(&p) {}
    template <class U>
        requires std::derived_from<U, T> && (!std::same_as<U, T>)
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const {
        Object* o = handles::Resolve(index_, generation_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return get() != nullptr; }

    // True when both name the same target (dead or alive).
    bool SameTarget(const Ref& o) const { return index_ == o.index_ && generation_ == o.generation_; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* p) { return a.get() == p; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    // True for a Ref that was once set, whatever became of its target.
    bool WasSet() const { return index_ != handles::kNone; }
    void Reset() { *this = Ref(); }

private:
    T* Checked() const {
        T* p = get();
        if (!p) ThrowNullRef(index_, generation_, nullptr);
        return p;
    }
    uint32_t index_ = handles::kNone;
    uint32_t generation_ = 0;
};

}  // namespace tide
