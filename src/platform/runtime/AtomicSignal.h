#pragma once
// Signal whose Add and Remove are safe from any thread, for announcements that cross threads.
//
// Same handlers, identities and order as Signal (see Signal.h). What changes:
//   - The handler list is copy-on-write. Add, Remove and Clear build a new list under a mutex and
//     publish it; an invocation takes the current list (a reference count, no allocation) and walks it
//     without holding the lock, so handlers may add, remove and invoke freely, on any thread.
//   - A call sees the list as it was when the call began: handlers added meanwhile (on any thread)
//     wait for the next call.
//   - Every entry carries an atomic removed flag, checked right before its handler runs, so a handler
//     removed during a call (by a handler, or by the thread that made the call, or by any thread whose
//     Remove is ordered before the check) is not started after its removal. A handler that another
//     thread's call had already started may still be running when Remove returns: Remove does not wait
//     for it, so a listener about to be destroyed must not be reachable from a call in flight on
//     another thread (stop that thread first, or keep the listener alive with shared ownership).
//   - A removed lambda is destroyed when the last call holding its list finishes, on that call's thread.
// We use a mutex rather than std::atomic<std::shared_ptr> because the latter is a hidden lock in our
// standard library anyway and the thread sanitizer cannot see through it.

#include "platform/runtime/Signal.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tide {

template <class... Args>
class AtomicSignal : public detail::SignalHandlers<AtomicSignal<Args...>, Args...> {
    using Handler = detail::SignalHandler<Args...>;
    friend class detail::SignalHandlers<AtomicSignal<Args...>, Args...>;

public:
    using detail::SignalHandlers<AtomicSignal<Args...>, Args...>::Remove;

    AtomicSignal() = default;
    AtomicSignal(const AtomicSignal&) = delete;
    AtomicSignal& operator=(const AtomicSignal&) = delete;

    bool Remove(Connection connection) {
        return RemoveWhere([&](const Node& n) { return n.id == connection.id; });
    }

    void Clear() {
        std::shared_ptr<const List> old;
        {
            std::lock_guard lock(mutex_);
            if (list_) {
                for (const auto& node : *list_) node->removed.store(true, std::memory_order_release);
            }
            old = std::move(list_);
            live_.store(0, std::memory_order_release);
        }
    }

    bool Empty() const { return live_.load(std::memory_order_acquire) == 0; }
    std::size_t Count() const { return live_.load(std::memory_order_acquire); }

    void Invoke(detail::SignalParam<Args>... args) const {
        std::shared_ptr<const List> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = list_;
        }
        if (!snapshot) return;
        for (const auto& node : *snapshot) {
            if (node->removed.load(std::memory_order_acquire)) continue;
            node->handler.Call(static_cast<detail::SignalParam<Args>>(args)...);
        }
    }
    void operator()(detail::SignalParam<Args>... args) const {
        Invoke(static_cast<detail::SignalParam<Args>>(args)...);
    }

private:
    struct Node {
        Node(Handler h, std::uint64_t i) : handler(std::move(h)), id(i) {}
        Handler handler;
        std::uint64_t id;
        mutable std::atomic<bool> removed{false};
    };
    using List = std::vector<std::shared_ptr<const Node>>;

    Connection Push(Handler handler) {
        const std::uint64_t id = detail::NextConnectionId();
        auto node = std::make_shared<const Node>(std::move(handler), id);
        std::shared_ptr<const List> old;
        {
            std::lock_guard lock(mutex_);
            auto next = list_ ? std::make_shared<List>(*list_) : std::make_shared<List>();
            next->push_back(std::move(node));
            old = std::exchange(list_, std::move(next));
            live_.fetch_add(1, std::memory_order_acq_rel);
        }
        return Connection{id};
    }

    bool RemoveMatch(const Handler& key) {
        return RemoveWhere([&](const Node& n) { return n.handler.SameAs(key); });
    }

    // Removes the last live entry that matches. The old list (and a lambda only it still holds) is released
    // outside the lock.
    template <class Match>
    bool RemoveWhere(Match match) {
        std::shared_ptr<const List> old;
        {
            std::lock_guard lock(mutex_);
            if (!list_) return false;
            const List& current = *list_;
            std::size_t i = current.size();
            while (i-- > 0) {
                if (match(*current[i])) break;
            }
            if (i >= current.size()) return false;
            current[i]->removed.store(true, std::memory_order_release);
            auto next = std::make_shared<List>();
            next->reserve(current.size() - 1);
            for (std::size_t j = 0; j < current.size(); ++j) {
                if (j != i) next->push_back(current[j]);
            }
            old = std::exchange(list_, std::move(next));
            live_.fetch_sub(1, std::memory_order_acq_rel);
        }
        return true;
    }

    mutable std::mutex mutex_;
    std::shared_ptr<const List> list_;  // guarded by mutex_; a published list is never changed
    std::atomic<std::size_t> live_{0};
};

}  // namespace tide
