/*
 * Plays tweens and sequences from one table of nodes. A handle is a slot and a generation, and Get
 * yields the node only while both match, so handles to ended tweens find nothing. Once a frame
 * Advance steps the top-level nodes in list order; Step applies progress and calls Finish, which
 * rewinds, keeps or frees the node. A sequence steps its own parts one after another and hands
 * unused time on. User callbacks may change the table, so nodes are looked up again after them.
 */
#include "platform/anim/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <glm/common.hpp>
#include <string>

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace tide {
namespace {

enum Kind { kValue, kScale, kJump, kSequence, kInterval, kCallback };

constexpr uint32_t kNoSlot = 0xffffffffu;
// A due time counts as reached within this much, as routine waits do.
constexpr double kDueSlack = 1e-6;

// Generations are unique across runners, so a handle from an earlier engine never matches a node of
// a later one.
uint32_t g_nextGeneration = 1;
uint32_t NextGeneration() {
    // Generation 0 marks a free node, so the counter skips it when it wraps.
    if (g_nextGeneration == 0) g_nextGeneration = 1;
    return g_nextGeneration++;
}

}  // namespace

// One record serves every kind, and the kind decides which fields matter. Intervals and callbacks
// use just the duration and onComplete, while sequences use children and current.
struct TweenRunner::Node {
    uint32_t generation = 0;  // 0: free
    int kind = kValue;
    uint64_t bornFrame = 0;  // frame count when made: it first steps in a later frame
    bool started = false;
    // Tells a tween whose linked object is gone from one that had no link: `link` is empty in both
    // cases, but only the first must be killed.
    bool linked = false;
    uint32_t parent = kNoSlot;  // the sequence it plays in
    float duration = 0;
    double elapsed = 0;
    Ease ease = kDefaultEase;
    float overshoot = kDefaultOvershoot;
    float from = 0, to = 0;
    glm::vec3 startVec{0}, endVec{0};
    float height = 0;
    int hops = 0;
    Ref<Object> link;
    Ref<SceneObject> target;
    std::function<void(float)> onStep;
    std::function<void()> onComplete;  // for a callback part of a sequence, the call itself
    std::vector<Entry> children;
    std::size_t current = 0;
    int loops = 1;  // left to play, counting this one; -1 for ever
};

TweenRunner::TweenRunner(Engine& engine) : EngineSystem(SystemPlace::Tweens), engine_(engine) {}
TweenRunner::~TweenRunner() = default;

// Handles look the runner up on each call instead of storing it, so one that outlives its engine
// finds null here and its calls have no effect on any tween.
TweenRunner* TweenRunner::Find() {
    Engine* e = Engine::TryCurrent();
    return e ? e->FindSystem<TweenRunner>() : nullptr;
}

TweenRunner& Tweens() { return Engine::Current().System<TweenRunner>(); }

uint32_t TweenRunner::Make(int kind, float duration) {
    if (!(duration >= 0) || !std::isfinite(duration)) {
        Log::Error("a tween's duration must be a number of seconds >= 0, got {}; it completes at its first step",
                   duration);
        duration = 0;
    }
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(nodes_.size());
        nodes_.emplace_back();
    }
    Node& n = nodes_[slot];
    // A fresh node, keeping the parts list's memory: sequences are made again and again (punches).
    std::vector<Entry> parts = std::move(n.children);
    n = Node{};
    n.children = std::move(parts);
    n.generation = NextGeneration();
    n.kind = kind;
    n.duration = duration;
    n.bornFrame = engine_.time().frameCount;
    // Each new node starts as top-level, even one meant for a sequence. Append gives it a parent,
    // after which Advance skips the entry and drops it from top_.
    top_.push_back({slot, n.generation});
    ++activeCount_;
    ++madeCount_;
    return slot;
}

TweenRunner::Node* TweenRunner::Get(uint32_t slot, uint32_t generation) {
    // The test for 0 matters because a free node's generation is 0 and would otherwise match.
    if (slot >= nodes_.size() || generation == 0 || nodes_[slot].generation != generation) return nullptr;
    return &nodes_[slot];
}

const TweenRunner::Node* TweenRunner::Get(uint32_t slot, uint32_t generation) const {
    if (slot >= nodes_.size() || generation == 0 || nodes_[slot].generation != generation) return nullptr;
    return &nodes_[slot];
}

bool TweenRunner::Alive(uint32_t slot, uint32_t generation) const { return Get(slot, generation) != nullptr; }

Tween TweenRunner::Value(float from, float to, float duration, std::function<void(float)> onStep) {
    const uint32_t slot = Make(kValue, duration);
    Node& n = nodes_[slot];
    n.from = from;
    n.to = to;
    n.onStep = std::move(onStep);
    return Tween(slot, n.generation);
}

Tween TweenRunner::Scale(SceneObject& target, const glm::vec3& to, float duration) {
    const uint32_t slot = Make(kScale, duration);
    Node& n = nodes_[slot];
    n.target = Ref<SceneObject>(&target);
    // Linking to the target ends the tween when the object goes. The starting scale is not read
    // here but in Begin, so a part of a sequence starts from the scale its target has when its
    // turn comes.
    n.link = Ref<Object>(&target);
    n.linked = true;
    n.endVec = to;
    return Tween(slot, n.generation);
}

Tween TweenRunner::Jump(SceneObject& target, const glm::vec3& end, float height, int hops, float duration) {
    if (hops < 0) {
        Log::Error("a jump on {} needs 0 or more hops, got {}; it slides without hopping", target.path(), hops);
        hops = 0;
    }
    const uint32_t slot = Make(kJump, duration);
    Node& n = nodes_[slot];
    n.target = Ref<SceneObject>(&target);
    n.link = Ref<Object>(&target);
    n.linked = true;
    n.endVec = end;
    n.height = height;
    n.hops = hops;
    // Replaces the default ease, so the hops take equal time unless SetEase changes it.
    n.ease = Ease::Linear;
    return Tween(slot, n.generation);
}

Sequence TweenRunner::NewSequence() {
    const uint32_t slot = Make(kSequence, 0);
    return Sequence(slot, nodes_[slot].generation);
}

std::size_t TweenRunner::activeCount() const { return activeCount_; }

void TweenRunner::EndFrame() { Advance(engine_.time().deltaTime); }

void TweenRunner::Advance(float dt) {
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    const uint64_t frame = engine_.time().frameCount;
    // Callbacks may add to top_ during the loop. The count is fixed beforehand and each entry is
    // copied, so additions wait for a later pass and cannot disturb the entry in use.
    const std::size_t count = top_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Entry e = top_[i];
        const Node* n = Get(e.slot, e.generation);
        if (!n || n->parent != kNoSlot || n->bornFrame >= frame) continue;
        try {
            Step(e.slot, e.generation, dt);
        } catch (const std::exception& ex) {
            // Reported before the kill, because Free clears the link that the message takes its
            // name from. The entry is top-level, so an error in one part ends the whole sequence.
            Report(e.slot, e.generation, ex.what());
            KillNode(e.slot, e.generation, false);
        } catch (...) {
            Report(e.slot, e.generation, "an unknown error");
            KillNode(e.slot, e.generation, false);
        }
    }
    // Ended tweens and tweens that joined a sequence leave the list; the order of the rest stays.
    std::erase_if(top_, [this](const Entry& e) {
        const Node* n = Get(e.slot, e.generation);
        return !n || n->parent != kNoSlot;
    });
}

// Returns the unused part of dt when the node is done, or -1 when the caller should wait for the
// next step. A 0.1 s part at 0.08 given 0.05 finishes and returns 0.03, which the sequence spends
// on its next part.
float TweenRunner::Step(uint32_t slot, uint32_t generation, float dt) {
    Node* n = Get(slot, generation);
    if (!n) return dt;  // killed: a sequence goes on with the next part
    if (n->linked && !n->link) {
        // No callback runs, and the full dt goes back so that a sequence loses no time on the dead
        // part.
        KillNode(slot, generation, false);
        return dt;
    }
    if (!n->started) {
        Begin(slot);
        n = &nodes_[slot];
    }
    if (n->kind == kSequence) {
        float remaining = dt;
        for (;;) {
            // Looked up on every turn, since a part's callback may have killed this sequence.
            n = Get(slot, generation);
            if (!n) return -1;
            if (n->current >= n->children.size()) break;
            const Entry child = n->children[n->current];
            const float left = Step(child.slot, child.generation, remaining);
            n = Get(slot, generation);
            if (!n) return -1;
            if (left < 0) {
                n->elapsed += remaining;
                return -1;
            }
            // Given 0.05 with 0.03 left over, the part used 0.02. A callback part has duration 0,
            // so it uses nothing and the next part begins within the same step.
            n->elapsed += remaining - left;
            ++n->current;
            remaining = left;
        }
        return Finish(slot, generation) ? remaining : -1;
    }
    n->elapsed += dt;
    // A tween of duration 0 ends here at its first step, so the division below gets a duration
    // above kDueSlack.
    if (n->elapsed + kDueSlack >= n->duration) {
        const float left = static_cast<float>(std::max(0.0, n->elapsed - n->duration));
        n->elapsed = n->duration;
        Apply(slot, 1);
        // The step callback may have killed this tween, in which case its completion must not run.
        // A sequence waits one step and then passes over the dead part.
        if (!Alive(slot, generation)) return -1;
        return Finish(slot, generation) ? left : -1;
    }
    Apply(slot, static_cast<float>(n->elapsed / n->duration));
    return -1;
}

void TweenRunner::Begin(uint32_t slot) {
    Node& n = nodes_[slot];
    n.started = true;
    if (SceneObject* t = n.target.get()) {
        if (n.kind == kScale) n.startVec = t->transform.localScale();
        if (n.kind == kJump) n.startVec = t->transform.position();
    }
}

void TweenRunner::Apply(uint32_t slot, float progress) {
    Node& n = nodes_[slot];
    const bool last = progress >= 1;
    const float e = last ? 1.0f : EaseValue(n.ease, progress, n.overshoot);
    switch (n.kind) {
        case kValue: {
            if (!n.onStep) return;
            // The last step passes `to` itself, free of the rounding in from + (to - from) * e.
            const float v = last ? n.to : n.from + (n.to - n.from) * e;
            const uint32_t generation = n.generation;
            // The callback may make or kill tweens: call it from outside the node table.
            auto step = std::move(n.onStep);
            step(v);
            // Restores the callback only if the same tween is still there. A new tween in the slot
            // has another generation, so it does not receive this one's callback.
            if (Node* m = Get(slot, generation); m && !m->onStep) m->onStep = std::move(step);
            return;
        }
        case kScale:
            if (SceneObject* t = n.target.get())
                t->transform.SetLocalScale(last ? n.endVec : glm::mix(n.startVec, n.endVec, e));
            return;
        case kJump:
            if (SceneObject* t = n.target.get()) {
                if (last) {
                    t->transform.SetPosition(n.endVec);
                    return;
                }
                glm::vec3 p = glm::mix(n.startVec, n.endVec, e);
                if (n.hops > 0) {
                    const float u = e * static_cast<float>(n.hops);
                    const float f = u - std::floor(u);
                    // A parabola per hop, 0 at both ends and `height` in the middle. With 2 hops,
                    // e = 0.25 gives f = 0.5 and full height; e = 0.5 gives f = 0, the landing
                    // between the hops.
                    p.y += n.height * 4 * f * (1 - f);
                }
                t->transform.SetPosition(p);
            }
            return;
        default:
            return;
    }
}

// True means the node is done and a sequence may go on; false means another loop has begun.
// SetLoops(3) counts 3, 2, 1 and ends at 1, while -1 is not counted down. onComplete waits for the
// last loop.
bool TweenRunner::Finish(uint32_t slot, uint32_t generation) {
    Node* n = Get(slot, generation);
    if (!n) return true;
    if (n->loops != 1) {
        // Another loop; what the last one left over is dropped, so a loop of no length waits a frame.
        if (n->loops > 1) --n->loops;
        Rewind(slot);
        return false;
    }
    if (KeptForLoop(n->parent)) {
        // Part of a sequence that plays again: kept, its callback run from outside the node table.
        auto done = std::move(n->onComplete);
        if (done) done();
        if (Node* m = Get(slot, generation); m && !m->onComplete) m->onComplete = std::move(done);
        return true;
    }
    auto done = std::move(n->onComplete);
    Free(slot);
    // Freed first, so the callback sees the tween as ended and may start new ones in its slot.
    if (done) done();
    return true;
}

bool TweenRunner::KeptForLoop(uint32_t parent) const {
    // Checks every enclosing sequence, since an outer loop replays the inner parts too. In a
    // sequence's last round its loops are down to 1, so its parts are freed as they end unless a
    // sequence further out repeats.
    for (uint32_t up = parent; up != kNoSlot; up = nodes_[up].parent)
        if (nodes_[up].loops != 1) return true;
    return false;
}

void TweenRunner::Rewind(uint32_t slot) {
    Node& n = nodes_[slot];
    n.started = false;
    n.elapsed = 0;
    n.current = 0;
    // Nested parts need this too: with their old elapsed time or index they would finish at once
    // in the next round.
    for (std::size_t i = 0; i < nodes_[slot].children.size(); ++i) Rewind(nodes_[slot].children[i].slot);
}

void TweenRunner::Free(uint32_t slot) {
    Node& n = nodes_[slot];
    // From here on old handles fail in Get. The entry in top_ is left alone, and Advance removes
    // it at the end of its pass.
    n.generation = 0;
    n.onStep = nullptr;
    n.onComplete = nullptr;
    // Parts kept for a loop that will not come.
    for (const Entry& c : n.children)
        if (Get(c.slot, c.generation)) Free(c.slot);
    n.children.clear();
    n.link.Reset();
    n.target.Reset();
    free_.push_back(slot);
    --activeCount_;
}

// Without `complete`, the node and its parts go without callbacks. With it, they take their end
// values at once, and the step and completion callbacks run.
void TweenRunner::KillNode(uint32_t slot, uint32_t generation, bool complete) {
    Node* n = Get(slot, generation);
    if (!n) return;
    if (!complete) {
        // Parts first (no callback runs), so the node keeps its list's memory for the next tween.
        for (std::size_t i = 0; i < nodes_[slot].children.size(); ++i) {
            const Entry c = nodes_[slot].children[i];
            KillNode(c.slot, c.generation, false);
        }
        Free(slot);
        return;
    }
    if (!n->started) Begin(slot);
    n = &nodes_[slot];
    n->loops = 1;  // completing ends the loops
    if (n->kind == kSequence) {
        // Each remaining part completes in order, with its own callback.
        while ((n = Get(slot, generation)) && n->current < n->children.size()) {
            // The index moves on before the part completes, so a callback that kills this sequence
            // again does not complete the same part twice.
            const Entry c = n->children[n->current++];
            KillNode(c.slot, c.generation, true);
        }
    } else {
        n->elapsed = n->duration;
        Apply(slot, 1);
    }
    // Finish looks the node up itself, so nothing more happens if a callback above has already
    // ended it.
    Finish(slot, generation);
}

void TweenRunner::Report(uint32_t slot, uint32_t generation, const char* what) {
    std::string name = "an unlinked tween";
    if (const Node* n = Get(slot, generation))
        if (Object* o = n->link.get()) name = "the tween on " + o->DebugName();
    Log::Error("{}: {}; the tween is killed", name, what);
}

// ---- handles ----

bool Tween::IsActive() const {
    const TweenRunner* r = TweenRunner::Find();
    return r && r->Alive(slot_, generation_);
}

float Tween::duration() const {
    const TweenRunner* r = TweenRunner::Find();
    const TweenRunner::Node* n = r ? r->Get(slot_, generation_) : nullptr;
    return n ? n->duration : 0;
}

float Tween::elapsed() const {
    const TweenRunner* r = TweenRunner::Find();
    const TweenRunner::Node* n = r ? r->Get(slot_, generation_) : nullptr;
    return n ? static_cast<float>(n->elapsed) : 0;
}

Tween& Tween::SetEase(Ease ease, float overshoot) {
    if (TweenRunner* r = TweenRunner::Find())
        if (TweenRunner::Node* n = r->Get(slot_, generation_)) {
            // Has no effect on a sequence's timing, because Step runs the parts without applying
            // the sequence's own ease.
            n->ease = ease;
            n->overshoot = overshoot;
        }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenRunner* r = TweenRunner::Find())
        if (TweenRunner::Node* n = r->Get(slot_, generation_)) n->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetLink(Object& object) {
    if (TweenRunner* r = TweenRunner::Find())
        if (TweenRunner::Node* n = r->Get(slot_, generation_)) {
            // Replaces the link that Scale and Jump set. Such a tween then follows the new
            // object's life, and Apply skips the write if the target is gone.
            n->link = Ref<Object>(&object);
            n->linked = true;
        }
    return *this;
}

Tween& Tween::SetLoops(int loops) {
    // Finish ends a tween at loops == 1 and counts down only from above 1, so 0 or -2 would repeat
    // for ever.
    if (loops == 0 || loops < -1) {
        Log::Error("a tween plays 1 or more times, or -1 for ever; SetLoops({}) is ignored", loops);
        return *this;
    }
    if (TweenRunner* r = TweenRunner::Find())
        if (TweenRunner::Node* n = r->Get(slot_, generation_)) n->loops = loops;
    return *this;
}

void Tween::Kill(bool complete) {
    TweenRunner* r = TweenRunner::Find();
    if (!r || !r->Alive(slot_, generation_)) return;
    try {
        r->KillNode(slot_, generation_, complete);
    } catch (const std::exception& ex) {
        r->Report(slot_, generation_, ex.what());
        // Drops what a throwing callback left half completed, this time without callbacks. If the
        // node was already freed before its completion callback threw, this does nothing.
        r->KillNode(slot_, generation_, false);
    }
}

Sequence& Sequence::Append(Tween tween) {
    TweenRunner* r = TweenRunner::Find();
    TweenRunner::Node* s = r ? r->Get(slot_, generation_) : nullptr;
    if (!s) {
        Log::Error("Append on a sequence that has ended: nothing was added");
        return *this;
    }
    TweenRunner::Node* c = r->Get(tween.slot_, tween.generation_);
    if (!c) {
        Log::Error("Append: that tween has already ended; nothing was added to the sequence");
        return *this;
    }
    if (c->started || c->parent != kNoSlot) {
        Log::Error("Append: that tween is already playing or in a sequence; append tweens made this frame");
        return *this;
    }
    // Walks from this sequence up through its parents. Appending one of them would form a ring,
    // and Step would recurse without end.
    for (uint32_t up = slot_; up != kNoSlot; up = r->nodes_[up].parent)
        if (up == tween.slot_) {
            Log::Error("Append: a sequence cannot contain itself; nothing was added");
            return *this;
        }
    c->parent = slot_;
    // Parts of 0.2 and 0.3 make duration() report 0.5. Step does not use this sum: a sequence ends
    // when its parts run out.
    s->duration += c->duration;
    s->children.push_back({tween.slot_, tween.generation_});
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    TweenRunner* r = TweenRunner::Find();
    // Checked before Make, so that a dead sequence does not leave a stray interval playing on its
    // own.
    if (!r || !r->Alive(slot_, generation_)) {
        Log::Error("AppendInterval on a sequence that has ended: nothing was added");
        return *this;
    }
    const uint32_t slot = r->Make(kInterval, seconds);
    return Append(Tween(slot, r->nodes_[slot].generation));
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    TweenRunner* r = TweenRunner::Find();
    if (!r || !r->Alive(slot_, generation_)) {
        Log::Error("AppendCallback on a sequence that has ended: nothing was added");
        return *this;
    }
    const uint32_t slot = r->Make(kCallback, 0);
    // The call is stored as the completion of a part with no length, so Finish runs it when the
    // sequence gets there, and a kill without completion drops it.
    r->nodes_[slot].onComplete = std::move(callback);
    return Append(Tween(slot, r->nodes_[slot].generation));
}

}  // namespace tide
