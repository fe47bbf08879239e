#pragma once
// Waiting routines are linked through their own frames into circular lists with a sentinel: queueing a
// wait, resuming it and stopping a routine anywhere in a list are a few pointer writes, with no
// allocation and nothing left behind for the resume loop to skip.

namespace tide {

struct WaitLink {
    WaitLink* prev = nullptr;
    WaitLink* next = nullptr;  // null while the frame waits for nothing (running, or not started)

    bool linked() const { return next != nullptr; }
    void Unlink() {
        prev->next = next;
        next->prev = prev;
        next = nullptr;
    }
};

// A waiting frame's place; `due` is used by timed waits only.
struct WaitNode : WaitLink {
    double due = 0;
};

class WaitList {
public:
    WaitList() { head_.prev = head_.next = &head_; }
    WaitList(const WaitList&) = delete;
    WaitList& operator=(const WaitList&) = delete;

    bool empty() const { return head_.next == &head_; }
    WaitNode* front() const { return empty() ? nullptr : static_cast<WaitNode*>(head_.next); }

    void PushBack(WaitLink& n) {
        WaitLink* last = head_.prev;
        n.prev = last;
        n.next = &head_;
        last->next = &n;
        head_.prev = &n;
    }
    // Inserts n after the last node due at or before it: the list stays sorted by due time, and equal
    // times keep the order they were added in. Walks from the back, where new waits usually go.
    void InsertSorted(WaitNode& n) {
        WaitLink* at = head_.prev;
        while (at != &head_ && static_cast<WaitNode*>(at)->due > n.due) at = at->prev;
        n.prev = at;
        n.next = at->next;
        at->next->prev = &n;
        at->next = &n;
    }
    // Takes the first node off; the list must not be empty.
    WaitNode& PopFront() {
        WaitLink* n = head_.next;
        head_.next = n->next;
        n->next->prev = &head_;
        n->next = nullptr;
        return static_cast<WaitNode&>(*n);
    }
    // Moves all of other's nodes to the end of this list.
    void Append(WaitList& other) {
        if (other.empty()) return;
        WaitLink* first = other.head_.next;
        WaitLink* last = other.head_.prev;
        first->prev = head_.prev;
        head_.prev->next = first;
        last->next = &head_;
        head_.prev = last;
        other.head_.prev = other.head_.next = &other.head_;
    }
private:
    WaitLink head_;
};

}  // namespace tide
