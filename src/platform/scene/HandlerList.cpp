/*
 * Keeps components sorted for a pass while handlers add and remove them. Each component's slot
 * field records where it stands, so a removal needs no search unless the component is still
 * pending. New components wait in pending_ and are merged in before the next outermost pass.
 */
#include "platform/scene/HandlerList.h"

#include <algorithm>

#include "platform/scene/Component.h"
#include "platform/scene/TypeInfo.h"

namespace tide {
namespace {

constexpr int32_t kNone = HandlerList::kNotListed;
constexpr int32_t kPending = -2;


}  // namespace

void HandlerList::Add(Component& c) {
    if (c.*slot_ != kNone) return;
    c.*slot_ = kPending;
    pending_.push_back(&c);
}

void HandlerList::Remove(Component& c) {
    const int32_t s = c.*slot_;
    if (s == kNone) return;
    if (s == kPending) {
        pending_.erase(std::find(pending_.begin(), pending_.end(), &c));
    } else {
        // Nulled instead of erased, so that the indexes held by a running pass and by other
        // components' slots stay right.
        items_[static_cast<std::size_t>(s)] = nullptr;
        holes_ = true;
    }
    c.*slot_ = kNone;
}

void HandlerList::Prepare() {
    if (running_ > 0) return;
    // Holes go first, since the merge's comparison dereferences the items.
    if (holes_) Compact();
    if (pending_.empty()) return;
    auto key = [](const Component* a, const Component* b) { return Component::OrderLess(*a, *b); };
    std::sort(pending_.begin(), pending_.end(), key);
    scratch_.clear();
    scratch_.reserve(items_.size() + pending_.size());
    std::merge(items_.begin(), items_.end(), pending_.begin(), pending_.end(), std::back_inserter(scratch_), key);
    items_.swap(scratch_);
    pending_.clear();
    Renumber();
}

void HandlerList::Compact() {
    items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
    holes_ = false;
    Renumber();
}

void HandlerList::Renumber() {
    for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->*slot_ = static_cast<int32_t>(i);
}

}  // namespace tide
