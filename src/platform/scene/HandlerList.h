#pragma once
// An ordered list of components that a frame pass visits (per-frame, per-physics-step).
// Order: execution order, then creation order. A pass runs over a snapshot: what is added during
// a pass starts next time, what is removed during a pass is skipped. No allocation once warm.

#include <cstdint>
#include <vector>

namespace tide {

class Component;

class HandlerList {
public:
    explicit HandlerList(int32_t Component::*slot) : slot_(slot) {}

    // A component's slot: -1 when it is in no list (most components), else its place or "pending".
    static constexpr int32_t kNotListed = -1;

    void Add(Component& c);
    void Remove(Component& c);
    std::size_t size() const { return items_.size() + pending_.size(); }

    // `ahead(c)`, for long passes, is called a few turns before `c`'s: for what else of it the call will
    // read (its transform), once its own lines have come.
    template <class F, class A = void (*)(const Component&)>
    void Run(F&& call, A&& ahead = [](const Component&) {}) {
        Prepare();
        ++running_;
        const std::size_t n = items_.size();
        std::size_t i = 0;
        // A pass over more components than the cache holds asks for each one's first lines a few turns
        // ahead, so that its memory is on its way while the one before runs.
        if (n > kLongPass)
            for (; i + 2 * kAhead < n; ++i) {
                const char* next = reinterpret_cast<const char*>(items_[i + 2 * kAhead]);
                __builtin_prefetch(next);
                __builtin_prefetch(next + 64);
                if (const Component* c = items_[i + kAhead]) ahead(*c);
                if (Component* c = items_[i]) call(*c);
            }
        for (; i < n; ++i)
            if (Component* c = items_[i]) call(*c);
        --running_;
        if (holes_ && running_ == 0) Compact();
    }

private:
    static constexpr std::size_t kLongPass = 4096, kAhead = 4;
    void Prepare();
    void Compact();
    void Renumber();

    int32_t Component::*slot_;
    std::vector<Component*> items_;
    std::vector<Component*> pending_;
    std::vector<Component*> scratch_;
    bool holes_ = false;
    int running_ = 0;
};

}  // namespace tide
