#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Tween.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/PhysicsWorld3D.h"
#include "platform/render/RenderSystem.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

std::vector<std::string> g_calls;

// Logs "object:handler" for every handler the engine calls.
class Probe : public Behaviour {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }

protected:
    virtual const char* Label() const { return ""; }
    void Note(const char* handler) { g_calls.push_back(sceneObject().name + Label() + ":" + handler); }
};

class EarlyProbe : public Probe {
public:
    static constexpr int ExecutionOrder = -500;

protected:
    const char* Label() const override { return "(early)"; }
};

class LifecycleTest : public test::EngineTest {
protected:
    void SetUp() override { g_calls.clear(); }
    std::vector<std::string> Take() { return std::exchange(g_calls, {}); }
};

TEST_F(LifecycleTest, ThreeLevelTreeRunsHandlersInTheDocumentedOrder) {
    SceneObject* mid = nullptr;
    {
        Scene::Batch batch(scene());
        SceneObject& root = Make("Root");
        root.AddComponent<Probe>();
        mid = &Make("Mid", &root);
        mid->AddComponent<Probe>();
        SceneObject& leaf = Make("Leaf", mid);
        leaf.AddComponent<Probe>();
        leaf.AddComponent<EarlyProbe>();
        EXPECT_TRUE(g_calls.empty()) << "creation handlers wait for the end of the batch";
    }
    EXPECT_EQ(Take(), (std::vector<std::string>{"Leaf(early):Awake", "Leaf(early):OnEnable", "Root:Awake",
                                                "Root:OnEnable", "Mid:Awake", "Mid:OnEnable", "Leaf:Awake",
                                                "Leaf:OnEnable"}));

    // Frame 1 is 1/60 s: no physics step yet. All Starts before any Update.
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Leaf(early):Start", "Root:Start", "Mid:Start", "Leaf:Start",
                                                "Leaf(early):Update", "Root:Update", "Mid:Update",
                                                "Leaf:Update"}));
    // Frame 2 reaches 0.033 s: one physics step before the per-frame handlers.
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Leaf(early):FixedUpdate", "Root:FixedUpdate", "Mid:FixedUpdate",
                                                "Leaf:FixedUpdate", "Leaf(early):Update", "Root:Update",
                                                "Mid:Update", "Leaf:Update"}));

    Destroy(*mid);
    EXPECT_TRUE(g_calls.empty()) << "destruction waits for the end of the frame";
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Root:FixedUpdate", "Root:Update", "Mid:OnDisable",
                                                "Leaf:OnDisable", "Leaf(early):OnDisable", "Mid:OnDestroy",
                                                "Leaf:OnDestroy", "Leaf(early):OnDestroy"}));
    EXPECT_EQ(scene().objectCount(), 1u);

    engine.Quit();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Root:OnApplicationQuit"}));
}

TEST_F(LifecycleTest, ComponentAddedInPlayStartsBeforeItsFirstUpdate) {
    SceneObject& a = Make("A");
    Frames(1);
    a.AddComponent<Probe>();
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:Awake", "A:OnEnable"}));
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:Start", "A:Update"}));
}

TEST_F(LifecycleTest, InactiveObjectsWaitForActivationAndReactivationDoesNotRestart) {
    SceneObject& parent = Make("P");
    parent.SetActive(false);
    SceneObject& child = Make("C", &parent);
    child.AddComponent<Probe>();
    EXPECT_FALSE(child.activeInHierarchy());
    Frames(2);
    EXPECT_TRUE(g_calls.empty());

    parent.SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"C:Awake", "C:OnEnable"}));
    Frames(1);  // frame 3: no physics step falls due
    EXPECT_EQ(Take(), (std::vector<std::string>{"C:Start", "C:Update"}));

    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"C:OnDisable", "C:OnEnable"}));

    auto& probe = *child.GetComponent<Probe>();
    probe.SetEnabled(false);
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"C:OnDisable"}));
    probe.SetEnabled(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"C:OnEnable"}));
}

// Notes, in its enable and disable handlers, whether a sibling deeper in the tree reads as active yet.
class ActivityProbe : public Behaviour {
public:
    Ref<Behaviour> watched;  // a Ref: at the scene's end it may be gone before this one's handler runs
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }

private:
    void Note(const char* handler) {
        if (const Behaviour* w = watched.get())
            g_calls.push_back(sceneObject().name + ":" + handler + ":" +
                              (w->isActiveAndEnabled() ? "watched on" : "watched off"));
    }
};

// isActiveAndEnabled is answered from the component alone: after each way an object's activity can
// change, it must still agree with the object.
TEST_F(LifecycleTest, ActiveAndEnabledFollowsEveryChangeOfActivity) {
    auto agrees = [&](const char* step) {
        scene().VisitAll([&](SceneObject& o) {
            for (const auto& c : o.components())
                if (auto* b = dynamic_cast<Behaviour*>(c.get()))
                    EXPECT_EQ(b->isActiveAndEnabled(), b->enabled() && o.activeInHierarchy())
                        << step << ": " << b->DebugName();
        });
    };
    SceneObject& root = Make("Root");
    SceneObject& child = Make("Child", &root);
    SceneObject& leaf = Make("Leaf", &child);
    auto& outer = child.AddComponent<ActivityProbe>();
    auto& inner = leaf.AddComponent<ActivityProbe>();
    outer.watched = Ref<Behaviour>(&inner);
    Frames(1);
    agrees("made");
    Take();

    // The whole subtree reads as inactive before the first disable handler runs, and as active again
    // before the first enable handler.
    root.SetActive(false);
    agrees("root off");
    root.SetActive(true);
    agrees("root on");
    EXPECT_EQ(Take(), (std::vector<std::string>{"Child:OnDisable:watched off", "Child:OnEnable:watched on"}));

    root.SetActive(false);
    SceneObject& late = Make("Late", &root);
    auto& lateProbe = late.AddComponent<ActivityProbe>();
    EXPECT_FALSE(lateProbe.isActiveAndEnabled());
    agrees("made under an inactive parent");
    child.transform.SetParent(nullptr);
    agrees("moved out of an inactive parent");
    leaf.transform.SetParent(&late.transform);
    agrees("moved under an inactive parent");
    inner.SetEnabled(false);
    root.SetActive(true);
    agrees("disabled, then its parent on");
    EXPECT_FALSE(inner.isActiveAndEnabled());

    // A pooled copy taken again under an inactive parent, then under an active one.
    auto tmpl = Template::Create(scene(), "Copied");
    tmpl->root().AddComponent<ActivityProbe>();
    root.SetActive(false);
    Destroy(InstantiatePooled(*tmpl, &root.transform));
    Frames(1);
    SceneObject& again = InstantiatePooled(*tmpl, &root.transform);
    agrees("reused under an inactive parent");
    EXPECT_FALSE(again.GetComponent<ActivityProbe>()->isActiveAndEnabled());
    Destroy(again);
    Frames(1);
    SceneObject& active = InstantiatePooled(*tmpl, &child.transform);
    agrees("reused under an active parent");
    EXPECT_TRUE(active.GetComponent<ActivityProbe>()->isActiveAndEnabled());
}

// A component that, in its first Update, destroys a later sibling and creates a new probe.
class Meddler : public Behaviour {
public:
    SceneObject* victim = nullptr;
    bool done = false;
    void Update() override {
        g_calls.push_back("Meddler:Update");
        if (done) return;
        done = true;
        Destroy(*victim);
        scene().CreateObject("Newcomer").AddComponent<Probe>();
    }
};

TEST_F(LifecycleTest, ChangesDuringAPassNeitherSkipNorDouble) {
    SceneObject& m = Make("M");
    auto& meddler = m.AddComponent<Meddler>();
    SceneObject& victim = Make("Victim");
    victim.AddComponent<Probe>();
    meddler.victim = &victim;
    Frames(1);
    // The victim is marked during the pass and skipped; the newcomer waits for the next frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Victim:Awake", "Victim:OnEnable", "Victim:Start",
                                                "Meddler:Update", "Newcomer:Awake", "Newcomer:OnEnable",
                                                "Victim:OnDisable", "Victim:OnDestroy"}));
    Frames(1);
    // The physics step of frame 2 comes before the newcomer's Start, so it has no FixedUpdate yet.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Newcomer:Start", "Meddler:Update", "Newcomer:Update"}));
}

}  // namespace
}  // namespace tide

namespace tide {
namespace {

struct Counting : EngineSystem {
    explicit Counting(Engine&) {}
    int steps = 0, frames = 0;
    void PhysicsStep(float) override { ++steps; }
    void EndFrame() override { ++frames; }
};

// Notes each hook of the frame it takes part in, at its place.
struct PhaseProbe : EngineSystem {
    explicit PhaseProbe(Engine& engine) : EngineSystem(SystemPlace::Other) { engine.AddSystem(*this); }
    void BeginFrame() override { g_calls.push_back("systems:BeginFrame"); }
    void PhysicsStep(float) override { g_calls.push_back("systems:PhysicsStep"); }
    void UiEvents() override { g_calls.push_back("systems:UiEvents"); }
    void EndFrame() override { g_calls.push_back("systems:EndFrame"); }
    void Render() override { g_calls.push_back("systems:Render"); }
};

// Every hook a component can have in one frame, with a routine, a tween and an animation step.
class FrameProbe : public AnimatedBehaviour {
public:
    SceneObject* doomed = nullptr;
    void Start() override {
        g_calls.push_back("Start");
        StartRoutine(EachFrame());
        // Its callback destroys another object: that waits for the next frame's destruction pass.
        Tweens().Value(0, 1, 0.001f, [](float) { g_calls.push_back("tween"); }).OnComplete([this] {
            if (doomed) Destroy(*doomed);
        });
    }
    void FixedUpdate() override { g_calls.push_back("FixedUpdate"); }
    void Update() override { g_calls.push_back("Update"); }
    void Animate(float) override { g_calls.push_back("Animate"); }
    Routine EachFrame() {
        for (;;) {
            co_await NextFrame{};
            g_calls.push_back("routine");
        }
    }
};

class Doomed : public Behaviour {
public:
    void Update() override { g_calls.push_back("Doomed:Update"); }
    void OnDestroy() override { g_calls.push_back("Doomed:OnDestroy"); }
};

TEST(EngineFrameTest, EveryPhaseOfAFrameRunsInTheTablesOrder) {
    g_calls.clear();
    Engine engine;
    PhaseProbe systems(engine);
    SceneObject& doomed = engine.scene().CreateObject("Doomed");
    doomed.AddComponent<Doomed>();
    engine.scene().CreateObject("Probe").AddComponent<FrameProbe>().doomed = &doomed;
    HeadlessDriver driver(engine, 50);  // one physics step a frame
    driver.RunFrames(1);
    EXPECT_EQ(std::exchange(g_calls, {}),
              (std::vector<std::string>{"systems:BeginFrame", "systems:PhysicsStep", "Start", "Doomed:Update", "Update",
                                        "systems:UiEvents", "Animate", "systems:EndFrame", "systems:Render"}))
        << "a tween made in this frame waits for the next";
    driver.RunFrames(1);
    EXPECT_EQ(std::exchange(g_calls, {}),
              (std::vector<std::string>{"systems:BeginFrame", "FixedUpdate", "systems:PhysicsStep", "Doomed:Update",
                                        "Update", "routine", "systems:UiEvents", "tween", "Animate",
                                        "systems:EndFrame", "systems:Render"}));
    driver.RunFrames(1);
    EXPECT_EQ(std::exchange(g_calls, {}),
              (std::vector<std::string>{"systems:BeginFrame", "FixedUpdate", "systems:PhysicsStep", "Update", "routine",
                                        "systems:UiEvents", "Doomed:OnDestroy", "Animate", "systems:EndFrame",
                                        "systems:Render"}))
        << "destroyed in the last frame's tween callback: no Update since, freed in this frame's pass";
}

TEST(EngineFrameTest, SystemsRunByTheirPlaceNotByWhenTheyWereMade) {
    Engine engine;
    PhaseProbe probe(engine);
    engine.System<AnimationSystem>();
    engine.System<RenderSystem>();
    engine.System<TweenRunner>();
    engine.System<UiEventSystem>();
    engine.System<PhysicsWorld3D>();
    engine.System<PhysicsWorld2D>();
    std::vector<SystemPlace> places;
    for (const EngineSystem* s : engine.systems()) places.push_back(s->place());
    EXPECT_EQ(places, (std::vector<SystemPlace>{SystemPlace::Physics2D, SystemPlace::Physics3D, SystemPlace::UiEvents,
                                                SystemPlace::Tweens, SystemPlace::Animation, SystemPlace::View,
                                                SystemPlace::Other}));
}

TEST(EngineSystemTest, OwnedSystemIsMadeOnceAndRunsInTheLoop) {
    Engine engine;
    Counting& c = engine.System<Counting>();
    EXPECT_EQ(&engine.System<Counting>(), &c);
    HeadlessDriver(engine, 50).RunFrames(10);
    EXPECT_EQ(c.frames, 10);
    EXPECT_EQ(c.steps, 10) << "one 0.02 s step per 1/50 s frame";
}

// Makes a system from its step, as a component's first use of one does from a handler that a pass called.
struct Spawning : EngineSystem {
    explicit Spawning(Engine& e) : engine(e) {}
    Engine& engine;
    int steps = 0;
    void PhysicsStep(float) override {
        ++steps;
        engine.System<UiEventSystem>();
    }
};

TEST(EngineSystemTest, ASystemMadeDuringAPassJoinsFromTheNextPassAndNothingRunsTwice) {
    Engine engine;
    engine.System<TweenRunner>();
    Spawning& spawning = engine.System<Spawning>();
    Counting& counting = engine.System<Counting>();
    HeadlessDriver driver(engine, 50);
    driver.RunFrames(1);  // the new system goes in ahead of the two, by its place
    EXPECT_EQ(spawning.steps, 1);
    EXPECT_EQ(counting.steps, 1);
    driver.RunFrames(1);
    EXPECT_EQ(spawning.steps, 2);
    EXPECT_NE(engine.FindSystem<UiEventSystem>(), nullptr);
}

}  // namespace
}  // namespace tide
