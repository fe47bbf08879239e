#pragma once
// A multicast callback owned by the class that announces it.
//
//   static tide::Signal<int> onMoneyChanged;             // in the announcing class
//   onMoneyChanged.Add(this, &Hud::OnMoneyChanged);      // in a listener's enable handler
//   onMoneyChanged.Remove(this, &Hud::OnMoneyChanged);   // in its disable handler
//   if (!onMoneyChanged.Empty()) onMoneyChanged(money);  // announce only when somebody listens
//
// Handlers are identified by what they call (object pointer + member function, or a free function), so
// the listener removes exactly what it added without keeping a token. Lambdas have no identity: Add returns
// a Connection to remove them by. Adding the same handler twice adds it twice; Remove takes away the one
// added last.
//
// During a call (single thread):
//   - handlers run in the order they were added;
//   - a handler removed during the call is not called after its removal (even later in the same call);
//   - a handler added during the call is first called by the next call;
//   - a handler may invoke the signal again (nested call), which follows the same rules;
//   - removed entries are swept out after the outermost call returns.
// Invoking allocates nothing. A Signal is not thread safe (see AtomicSignal) and must outlive its own
// calls: destroying it from inside one of its handlers is not supported.

#include "platform/log/Log.h"

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace tide {

// Names one added handler; returned by every Add. Ids are unique in the process, so a token given to the
// wrong signal removes nothing rather than somebody else's handler.
struct Connection {
    std::uint64_t id = 0;

    explicit operator bool() const { return id != 0; }
    friend bool operator==(Connection, Connection) = default;
};

namespace detail {

// How a signal passes its arguments on: references as they are, values by const reference, so a
// handler that takes a copy gets one and every handler sees the same value.
template <class A>
using SignalParam = std::conditional_t<std::is_reference_v<A>, A, const A&>;

inline std::uint64_t NextConnectionId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Big enough for a member function pointer on the ABIs we build for (two words on Itanium; MSVC's
// worst case with virtual inheritance is three words plus an int).
inline constexpr std::size_t kMethodBytes = 4 * sizeof(void*);

// One handler without std::function: a thunk that knows the target's type, the target, and the bytes
// of the member function (or free function) pointer. Lambdas live on the heap, owned here.
template <class... Args>
struct SignalHandler {
    using Thunk = void (*)(void* target, const unsigned char* method, SignalParam<Args>... args);

    Thunk thunk = nullptr;
    void* target = nullptr;
    alignas(void*) unsigned char method[kMethodBytes] = {};
    std::unique_ptr<void, void (*)(void*)> owned{nullptr, [](void*) {}};

    bool SameAs(const SignalHandler& other) const {
        return thunk == other.thunk && target == other.target && std::memcmp(method, other.method, kMethodBytes) == 0;
    }

    // The thunk copies the method bytes out before calling: the handler may add to the signal, which
    // can move this entry.
    void Call(SignalParam<Args>... args) const { thunk(target, method, static_cast<SignalParam<Args>>(args)...); }

    template <class Target, class M>
    static SignalHandler Member(Target* obj, M m) {
        static_assert(sizeof(M) <= kMethodBytes, "member function pointer larger than the signal's storage");
        SignalHandler h;
        h.target = const_cast<void*>(static_cast<const void*>(obj));
        std::memcpy(h.method, &m, sizeof(M));
        h.thunk = [](void* target, const unsigned char* bytes, SignalParam<Args>... args) {
            M fn;
            std::memcpy(&fn, bytes, sizeof(M));
            (static_cast<Target*>(target)->*fn)(static_cast<SignalParam<Args>>(args)...);
        };
        return h;
    }

    template <class F>
    static SignalHandler Free(F* fn) {
        static_assert(sizeof(F*) <= kMethodBytes);
        SignalHandler h;
        std::memcpy(h.method, &fn, sizeof(F*));
        h.thunk = [](void*, const unsigned char* bytes, SignalParam<Args>... args) {
            F* f;
            std::memcpy(&f, bytes, sizeof(F*));
            f(static_cast<SignalParam<Args>>(args)...);
        };
        return h;
    }

    template <class F>
    static SignalHandler Callable(F&& f) {
        using D = std::decay_t<F>;
        SignalHandler h;
        D* stored = new D(std::forward<F>(f));
        h.owned = std::unique_ptr<void, void (*)(void*)>(stored, [](void* p) { delete static_cast<D*>(p); });
        h.target = stored;
        h.thunk = [](void* target, const unsigned char*, SignalParam<Args>... args) {
            (*static_cast<D*>(target))(static_cast<SignalParam<Args>>(args)...);
        };
        return h;
    }
};

template <class F, class... Args>
concept SignalCallable = !std::is_pointer_v<std::decay_t<F>> && !std::is_member_pointer_v<std::decay_t<F>> &&
                         !std::same_as<std::decay_t<F>, Connection> && std::invocable<F&, SignalParam<Args>...>;

// The Add and Remove overloads shared by Signal and AtomicSignal. Self supplies Push(Handler) and
// RemoveMatch(const Handler&).
template <class Self, class... Args>
class SignalHandlers {
    static_assert((!std::is_rvalue_reference_v<Args> && ...),
                  "a multicast signal cannot hand the same rvalue to several handlers; take a value or a reference");
    using Handler = SignalHandler<Args...>;

public:
    // obj->method(args...). The method may belong to a base of Obj; its result is ignored.
    template <class Obj, class Base, class R, class... P>
        requires(!std::is_const_v<Obj>) && std::derived_from<Obj, Base> &&
                std::invocable<R (Base::*)(P...), Base*, SignalParam<Args>...>
    Connection Add(Obj* obj, R (Base::*method)(P...)) {
        if (!Usable(obj != nullptr, method != nullptr)) return {};
        return self().Push(Handler::Member(static_cast<Base*>(obj), method));
    }
    template <class Obj, class Base, class R, class... P>
        requires std::derived_from<Obj, Base> && std::invocable<R (Base::*)(P...) const, const Base*, SignalParam<Args>...>
    Connection Add(const Obj* obj, R (Base::*method)(P...) const) {
        if (!Usable(obj != nullptr, method != nullptr)) return {};
        return self().Push(Handler::Member(static_cast<const Base*>(obj), method));
    }
    template <class R, class... P>
        requires std::invocable<R (*)(P...), SignalParam<Args>...>
    Connection Add(R (*fn)(P...)) {
        if (!Usable(true, fn != nullptr)) return {};
        return self().Push(Handler::Free(fn));
    }
    // A lambda or other callable object, kept (moved or copied) in the signal until removed.
    template <class F>
        requires SignalCallable<F, Args...>
    [[nodiscard]] Connection Add(F&& f) {
        return self().Push(Handler::Callable(std::forward<F>(f)));
    }

    // Each Remove takes away the matching handler added last; false when none matched.
    template <class Obj, class Base, class R, class... P>
        requires(!std::is_const_v<Obj>) && std::derived_from<Obj, Base>
    bool Remove(Obj* obj, R (Base::*method)(P...)) {
        return self().RemoveMatch(Handler::Member(static_cast<Base*>(obj), method));
    }
    template <class Obj, class Base, class R, class... P>
        requires std::derived_from<Obj, Base>
    bool Remove(const Obj* obj, R (Base::*method)(P...) const) {
        return self().RemoveMatch(Handler::Member(static_cast<const Base*>(obj), method));
    }
    template <class R, class... P>
    bool Remove(R (*fn)(P...)) {
        return self().RemoveMatch(Handler::Free(fn));
    }

protected:
    SignalHandlers() = default;
    ~SignalHandlers() = default;

private:
    Self& self() { return static_cast<Self&>(*this); }

    // A null target would crash at the next announcement, far from the mistake: refuse it here.
    static bool Usable(bool hasTarget, bool hasMethod) {
        if (hasTarget && hasMethod) return true;
        Log::Error("Signal::Add: {} is null; the handler was not added", hasTarget ? "the function" : "the object");
        return false;
    }
};

}  // namespace detail

template <class... Args>
class Signal : public detail::SignalHandlers<Signal<Args...>, Args...> {
    using Handler = detail::SignalHandler<Args...>;
    friend class detail::SignalHandlers<Signal<Args...>, Args...>;

public:
    using detail::SignalHandlers<Signal<Args...>, Args...>::Remove;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    bool Remove(Connection connection) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].id == connection.id && !entries_[i].removed) {
                Drop(i);
                return true;
            }
        }
        return false;
    }

    // Removes every handler (with the same rules as Remove during a call).
    void Clear() {
        if (depth_ > 0) {
            for (Entry& e : entries_) e.removed = true;
            dirty_ = !entries_.empty();
        } else {
            std::vector<Entry> old;
            old.swap(entries_);  // destroy lambdas after the list is consistent again
        }
        live_ = 0;
    }

    bool Empty() const { return live_ == 0; }
    std::size_t Count() const { return live_; }

    void Invoke(detail::SignalParam<Args>... args) {
        if (entries_.empty()) return;
        // Handlers added during this call land past `count` and wait for the next call.
        const std::size_t count = entries_.size();
        ++depth_;
        struct Leave {
            Signal* self;
            ~Leave() {
                if (--self->depth_ == 0 && self->dirty_) self->Compact();
            }
        } leave{this};
        for (std::size_t i = 0; i < count; ++i) {
            if (entries_[i].removed) continue;
            entries_[i].handler.Call(static_cast<detail::SignalParam<Args>>(args)...);
        }
    }
    void operator()(detail::SignalParam<Args>... args) { Invoke(static_cast<detail::SignalParam<Args>>(args)...); }

private:
    struct Entry {
        Handler handler;
        std::uint64_t id;
        bool removed;
    };

    Connection Push(Handler handler) {
        const std::uint64_t id = detail::NextConnectionId();
        entries_.push_back(Entry{std::move(handler), id, false});
        ++live_;
        return Connection{id};
    }

    bool RemoveMatch(const Handler& key) {
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (!entries_[i].removed && entries_[i].handler.SameAs(key)) {
                Drop(i);
                return true;
            }
        }
        return false;
    }

    void Drop(std::size_t i) {
        --live_;
        if (depth_ > 0) {
            // A call is walking the list by index: mark now, sweep when the outermost call returns.
            entries_[i].removed = true;
            dirty_ = true;
            return;
        }
        Entry gone = std::move(entries_[i]);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        // `gone` (and any lambda it owns) is destroyed here, after the list is whole again.
    }

    void Compact() {
        dirty_ = false;
        // Slide the kept entries forward in order; the removed ones collect at the back.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].removed) continue;
            if (i != kept) std::swap(entries_[kept], entries_[i]);
            ++kept;
        }
        const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(kept);
        std::vector<Entry> gone(std::make_move_iterator(first), std::make_move_iterator(entries_.end()));
        entries_.erase(first, entries_.end());
        // `gone` is destroyed last, so a lambda's captures never see a half-swept list.
    }

    std::vector<Entry> entries_;
    std::size_t live_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

}  // namespace tide
