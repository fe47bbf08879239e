#pragma once
// Timed waits on a wheel of 1/64 s buckets, each kept sorted by due time (equal times in the order they
// began). Most waits are a few seconds at most, so a wait is queued after the one or two already in its
// bucket and a pass looks at one or two buckets a frame. Longer waits share the buckets and sit behind
// the nearer ones. A pass that covers more than the wheel's span (a long stall, a large time scale)
// sorts what is due across all buckets instead.

#include <cstdint>
#include <vector>

#include "platform/runtime/WaitList.h"

namespace tide {

class TimedWaits {
public:
    void Add(WaitNode& n);
    // Hands the waits due by `limit` to `resume(WaitNode&)` in order of due time, then of adding. What
    // the calls add is due later than `limit` and waits for a later pass.
    template <class F>
    void RunDue(double limit, F&& resume);

private:
    static constexpr int kPerSecond = 64;
    static constexpr int64_t kBuckets = 256;  // 4 s
    static int64_t BucketOf(double t) {
        const double b = t * kPerSecond;
        // Saturated well inside int64 so that differences cannot overflow; +inf and NaN land there too.
        constexpr double kMax = 4.0e18;
        return b < kMax ? (b > -kMax ? static_cast<int64_t>(b) : -static_cast<int64_t>(kMax))
                        : static_cast<int64_t>(kMax);
    }
    WaitList& Bucket(int64_t b) { return buckets_[static_cast<std::size_t>(b & (kBuckets - 1))]; }
    // The slow pass: every due wait, from every bucket, sorted into `overdue_`.
    void TakeAllDue(double limit);

    WaitList buckets_[kBuckets];
    int64_t cursor_ = 0;  // buckets before this one hold nothing
    WaitList overdue_;
    std::vector<WaitNode*> sort_;
};

template <class F>
void TimedWaits::RunDue(double limit, F&& resume) {
    const int64_t last = BucketOf(limit);
    if (last < cursor_) return;
    if (last - cursor_ >= kBuckets) {
        TakeAllDue(limit);
        while (!overdue_.empty()) resume(overdue_.PopFront());
    } else {
        for (int64_t b = cursor_; b <= last; ++b) {
            WaitList& bucket = Bucket(b);
            for (WaitNode* n; (n = bucket.front()) && n->due <= limit;) {
                bucket.PopFront();
                resume(*n);
            }
        }
    }
    cursor_ = last;
}

}  // namespace tide
