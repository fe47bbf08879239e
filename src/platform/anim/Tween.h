#pragma once
// Tweens on the engine clock: a value from a to b with a step callback, a scale, a jump, and sequences
// of them, each with an ease and a completion callback.
//
//   tide::Tweens().Scale(fish, {0, 0, 0}, 0.25f).OnComplete([f = tide::Ref(fish)] { ... });
//   tide::Sequence s = tide::Tweens().NewSequence();
//   s.Append(tide::Tweens().Value(0, 1, 0.65f, [](float t) { ... }));
//
// When they advance: once per frame, in the runner's end-of-frame pass (after the per-frame handlers,
// routines, UI events and deferred destruction; before render), by the frame's scaled time. A tween
// made during frame N first advances in frame N + 1, so a one-second tween started in an Update
// completes in the frame whose game time is one second later, like `co_await Seconds{1}`. Tweens of
// one pass advance in creation order; one made during the pass waits for the next.
//
// A tween ends by completing (its last step lands exactly on the end value, then OnComplete runs once)
// or by being killed (no callback unless Kill(true), which jumps to the end first). A tween linked to
// an object is killed, silently, once that object is destroyed; scale and jump tweens are linked to
// the object they move. A callback that throws is logged with the tween's link and kills the tween.
//
// Handles are small values; a handle whose tween has ended does nothing and reports inactive.

#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/anim/Easing.h"
#include "platform/runtime/EngineSystem.h"
#include "platform/scene/Ref.h"

namespace tide {

class Engine;
class Object;
class SceneObject;
class TweenRunner;

class Tween {
public:
    Tween() = default;

    // Waiting for its first step or playing; false once completed or killed.
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    // A sequence's duration is the sum of its parts' when they were appended.
    float duration() const;
    float elapsed() const;

    // The overshoot only matters to back curves. A sequence ignores its own ease.
    Tween& SetEase(Ease ease, float overshoot = kDefaultOvershoot);
    // Replaces the completion callback.
    Tween& OnComplete(std::function<void()> callback);
    // Killed, without completion, once `object` is destroyed.
    Tween& SetLink(Object& object);
    // Plays `loops` times in all (-1: until killed), each loop from the start as the tween first began
    // (a scale or jump from where its target is then). OnComplete runs after the last loop only; a
    // sequence's parts and their callbacks play in every loop. The loops reuse the tween and its parts,
    // so a loop after the first allocates nothing. Set it before the tween begins to play.
    Tween& SetLoops(int loops);
    void Kill(bool complete = false);

    friend bool operator==(const Tween&, const Tween&) = default;

protected:
    friend class TweenRunner;
    friend class Sequence;
    Tween(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}
    uint32_t slot_ = 0xffffffffu;
    uint32_t generation_ = 0;
};

// Tweens played one after another. Only a tween that has not begun to play can be appended (one made
// this frame); it then plays as part of the sequence, not on its own.
class Sequence : public Tween {
public:
    Sequence() = default;
    Sequence& Append(Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);

private:
    friend class TweenRunner;
    Sequence(uint32_t slot, uint32_t generation) : Tween(slot, generation) {}
};

class TweenRunner : public EngineSystem {
public:
    explicit TweenRunner(Engine& engine);
    ~TweenRunner() override;

    // `onStep` gets from + (to - from) * ease(progress) at every step, and exactly `to` at the last.
    Tween Value(float from, float to, float duration, std::function<void(float)> onStep);
    // The local scale, from what it is when the tween begins to play to `to`.
    Tween Scale(SceneObject& target, const glm::vec3& to, float duration);
    // The world position, from where it is when the tween begins to play to `end`, in `hops` arcs of
    // `height` above the straight path (none for 0 hops), landing exactly on `end`. Linear ease unless
    // told otherwise, so the hops are evenly spaced in time.
    Tween Jump(SceneObject& target, const glm::vec3& end, float height, int hops, float duration);
    Sequence NewSequence();

    // Tweens still waiting or playing, sequences and their parts each counted.
    std::size_t activeCount() const;
    // Tweens made so far (a sequence's parts included).
    uint64_t madeCount() const { return madeCount_; }

    void EndFrame() override;
    // One pass by `dt` seconds (EndFrame with the frame's scaled time). Tweens made in the current frame
    // wait for the next.
    void Advance(float dt);

    // The running engine's runner, or null when that engine has none yet.
    static TweenRunner* Find();

private:
    friend class Tween;
    friend class Sequence;
    struct Node;

    uint32_t Make(int kind, float duration);
    Node* Get(uint32_t slot, uint32_t generation);
    const Node* Get(uint32_t slot, uint32_t generation) const;
    // Advances a node by dt; returns the time left over once it has finished, or a negative value while
    // it still runs. Finished nodes are freed.
    float Step(uint32_t slot, uint32_t generation, float dt);
    void Apply(uint32_t slot, float progress);
    void Begin(uint32_t slot);
    // Ends a node that has played through; false when it plays again instead (a loop left, or a part
    // of a sequence that loops, kept for the next loop).
    bool Finish(uint32_t slot, uint32_t generation);
    bool KeptForLoop(uint32_t parent) const;
    void Rewind(uint32_t slot);
    void Free(uint32_t slot);
    void KillNode(uint32_t slot, uint32_t generation, bool complete);
    bool Alive(uint32_t slot, uint32_t generation) const;
    void Report(uint32_t slot, uint32_t generation, const char* what);

    Engine& engine_;
    std::vector<Node> nodes_;
    std::vector<uint32_t> free_;
    struct Entry {
        uint32_t slot;
        uint32_t generation;
    };
    std::vector<Entry> top_;  // tweens that play on their own, in creation order
    std::size_t activeCount_ = 0;
    uint64_t madeCount_ = 0;
};

// The running engine's runner, made on first use.
TweenRunner& Tweens();

}  // namespace tide
