#include "platform/runtime/TimedWaits.h"

#include <algorithm>

namespace tide {

void TimedWaits::Add(WaitNode& n) { Bucket(BucketOf(n.due)).InsertSorted(n); }

void TimedWaits::TakeAllDue(double limit) {
    sort_.clear();
    for (WaitList& bucket : buckets_)
        for (WaitNode* n; (n = bucket.front()) && n->due <= limit;) sort_.push_back(&bucket.PopFront());
    // Equal due times share a bucket, where they are already in the order they were added.
    std::stable_sort(sort_.begin(), sort_.end(), [](const WaitNode* a, const WaitNode* b) { return a->due < b->due; });
    for (WaitNode* n : sort_) overdue_.PushBack(*n);
    sort_.clear();
}

}  // namespace tide
