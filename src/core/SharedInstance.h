#pragma once
// The one shared instance of a manager class. Each manager holds
//     static inline SharedInstance<StackManager> Instance;
// and registers in its creation handler:
//     if (!Instance.Register(*this)) return;   // a duplicate has destroyed itself
// Everyone reads it (StackManager::Instance->RefreshTail()); only the class writes it. A destroyed
// manager leaves an Instance that tests false; using it then is a logged error, never a crash.

#include "platform/runtime/Engine.h"
#include "platform/scene/Ref.h"

namespace raft {

template <class T>
class SharedInstance {
public:
    T* get() const { return ref_.get(); }
    T* operator->() const { return ref_.operator->(); }
    T& operator*() const { return *ref_; }
    explicit operator bool() const { return static_cast<bool>(ref_); }
    friend bool operator==(const SharedInstance& a, const T* p) { return a.ref_.get() == p; }

private:
    friend T;

    // True when `self` is now the instance. A second copy (while the first is alive) marks only its
    // own component for destruction and answers false; its object and other components stay.
    bool Register(T& self) {
        if (ref_ && ref_.get() != &self) {
            tide::Destroy(self);
            return false;
        }
        ref_ = tide::Ref<T>(self);
        return true;
    }
    // Unconditional set, for the managers that never test for a duplicate.
    void Set(T* self) { ref_ = tide::Ref<T>(self); }

    tide::Ref<T> ref_;
};

}  // namespace raft
