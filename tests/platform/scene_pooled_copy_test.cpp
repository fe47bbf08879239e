/*
 * Checks that a copy of a template taken back from the pool cannot be told from a new one. Small
 * components write their handler calls to one shared log, and Look turns an object tree into JSON,
 * so a reused and a fresh copy can be compared by order of calls and by visible state. Tests make
 * a pooled copy, change it, destroy it and run a frame; only then do its objects count as pooled,
 * and the next pooled copy of that template gets the same memory.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/reflect/Fields.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeBuilder.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

// Shared by the components and the tests. SetUp empties it, and tests empty it again just before
// the calls they want to compare.
std::vector<std::string> g_log;

// Logs its handlers; keeps a count that no field shows, as a component's own state.
class PlBody : public Behaviour {
public:
    int hp = 3;
    Ref<SceneObject> inner;
    int hits() const { return hits_; }
    void Hit() { ++hits_; }

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        // Only the first Update is logged, so the log does not depend on how many frames a copy
        // lives. A reused copy that kept updated_ from its earlier life would lack this line.
        if (!updated_) Note("Update");
        updated_ = true;
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    template <class B>
    static void Describe(B& b) {
        b.Field("hp", &PlBody::hp);
        b.Field("inner", &PlBody::inner);
    }

private:
    // The name is read at the time of the call, so a copy renamed during its life logs its later
    // handlers under the new name.
    void Note(const char* handler) { g_log.push_back(sceneObject().name + ":" + handler); }
    int hits_ = 0;
    bool updated_ = false;
};
TIDE_COMPONENT(PlBody)

class PlTag : public Component {
public:
    int id = 1;
    void Awake() override { g_log.push_back(sceneObject().name + ":PlTag:Awake"); }
    template <class B>
    static void Describe(B& b) {
        b.Field("id", &PlTag::id);
    }
};
TIDE_COMPONENT(PlTag)

// Hears triggers, so its object is one the physics world pairs.
class PlEar : public Component {
public:
    void OnTriggerEnter(Collider&) override {}
};
TIDE_COMPONENT(PlEar)

// All its state is its fields, so a reused copy keeps its memory and takes the template's values.
class PlFields : public Behaviour {
public:
    int count = 1;
    Ref<SceneObject> target;
    using StateIsFields = PlFields;
    void Awake() override { g_log.push_back(sceneObject().name + ":PlFields:Awake"); }
    void OnEnable() override { g_log.push_back(sceneObject().name + ":PlFields:OnEnable"); }
    void Start() override { g_log.push_back(sceneObject().name + ":PlFields:Start"); }
    template <class B>
    static void Describe(B& b) {
        b.Field("count", &PlFields::count);
        b.Field("target", &PlFields::target);
    }
};
TIDE_COMPONENT(PlFields)

// Derived, with state of its own: it does not inherit the promise.
class PlFieldsPlus : public PlFields {
public:
    // The inherited StateIsFields still names PlFields and not this class, which is how the two
    // can be told apart. A reused copy must therefore get this back as 0, since no field describes
    // it.
    int own = 0;
};
TIDE_COMPONENT(PlFieldsPlus)

// Notes where it wakes up.
class PlWhere : public Component {
public:
    void Awake() override {
        const Transform* p = transform().parent();
        g_log.push_back(sceneObject().name + ":Awake under " + (p ? p->sceneObject().name : "nothing"));
    }
};
TIDE_COMPONENT(PlWhere)

// What a player or another component could see of a copy.
nlohmann::json Look(const SceneObject& o) {
    nlohmann::json out = {{"name", o.name},
                          {"tag", o.tag},
                          {"active", {o.activeSelf(), o.activeInHierarchy()}},
                          {"alive", o.IsAlive()}};
    const glm::vec3 p = o.transform.localPosition(), s = o.transform.localScale();
    const glm::quat r = o.transform.localRotation();
    // The world position is kept beside the local pose, so a copy with the right local values
    // under a wrongly placed parent still differs.
    const glm::vec3 w = o.transform.position();
    out["pose"] = {p.x, p.y, p.z, r.w, r.x, r.y, r.z, s.x, s.y, s.z, w.x, w.y, w.z};
    for (const auto& c : o.components()) {
        nlohmann::json j = DumpComponent(*c);
        j["state"] = {c->IsAlive(), c->isAwake(), c->isLive(), c->isStarted()};
        // Describe leaves the hit count out, so it is read straight from the object; otherwise a
        // count left over from an earlier life would go unseen.
        if (const auto* b = dynamic_cast<const PlBody*>(c.get())) j["hits"] = b->hits();
        out["components"].push_back(j);
    }
    // Children are listed in sibling order, so a changed order shows up as a difference as well as
    // a missing or extra child.
    for (const Transform* t : o.transform.children()) out["children"].push_back(Look(t->sceneObject()));
    return out;
}

class PooledCopyTest : public test::EngineTest {
protected:
    void SetUp() override {
        g_log.clear();
        // Bubble (PlBody pointing at Inner, a disabled PlTag) with children Inner (PlTag) and Off (inactive).
        bubble = Template::Create(scene(), "Bubble");
        SceneObject& root = bubble->root();
        root.tag = "Bubbles";
        root.transform.SetLocalPosition({1, 2, 3});
        SceneObject& inner = root.scene().CreateObject("Inner", &root);
        inner.transform.SetLocalScale({2, 2, 2});
        // Unlike the class default of 1, so a copy that got default values instead of the
        // template's is noticed. The same goes for hp below, 5 against 3.
        inner.AddComponent<PlTag>().id = 7;
        root.scene().CreateObject("Off", &root).SetActive(false);
        auto& body = root.AddComponent<PlBody>();
        body.hp = 5;
        body.inner = Ref<SceneObject>(inner);
        fish = Template::Create(scene(), "Fish");
        fish->root().AddComponent<PlBody>();
    }

    // Every way a copy can be changed during its life.
    static void Spoil(SceneObject& copy, Scene& s) {
        copy.name = "Renamed";
        copy.tag = "Other";
        copy.transform.SetLocalPosition({9, 9, 9});
        auto* body = copy.GetComponent<PlBody>();
        body->hp = 99;
        body->Hit();
        body->inner = nullptr;
        body->SetEnabled(false);
        // Inner and Off are looked up by name under the copy, so Spoil needs a copy of bubble that
        // still has both; a fish has neither.
        copy.transform.Find("Inner")->sceneObject().SetActive(false);
        copy.transform.Find("Inner")->SetLocalScale({5, 5, 5});
        copy.transform.Find("Off")->sceneObject().SetActive(true);
        copy.transform.Find("Off")->SetAsFirstSibling();
        // The extra component and the stray child below are not in the template, so a reused copy
        // must come back without them.
        copy.AddComponent<PlTag>();
        s.CreateObject("Stray", &copy).AddComponent<PlTag>();
    }

    std::shared_ptr<Template> bubble;
    std::shared_ptr<Template> fish;
};

TEST_F(PooledCopyTest, ReusedCopyLooksLikeANewOne) {
    SceneObject& first = InstantiatePooled(*bubble);
    // Lets the copy start and update before it is spoilt, so the reuse has to undo the started
    // state too.
    Frames(1);
    const Ref<SceneObject> oldRoot(first);
    const Ref<PlBody> oldBody(first.GetComponent<PlBody>());
    const Ref<SceneObject> oldInner(first.transform.Find("Inner")->sceneObject());
    Spoil(first, scene());
    Frames(1);
    const SceneObject* memory = &first;
    Destroy(first);
    Frames(1);
    // Bubble, Inner and Off. The Stray child that Spoil added is not kept.
    EXPECT_EQ(scene().pooledCount(), 3u);

    SceneObject& reused = InstantiatePooled(*bubble);
    SceneObject& fresh = Instantiate(*bubble);
    EXPECT_EQ(&reused, memory) << "the copy was not taken from the pool";
    EXPECT_EQ(scene().pooledCount(), 0u);
    // The memory is the same, but a Ref from the earlier life must read as empty, or its holder
    // would take the new copy for the old one.
    EXPECT_FALSE(oldRoot);
    EXPECT_FALSE(oldBody);
    EXPECT_FALSE(oldInner);
    // The reference inside the copy points at the copy's own child.
    EXPECT_EQ(reused.GetComponent<PlBody>()->inner.get(), &reused.transform.Find("Inner")->sceneObject());
    // Compared once before any frame, when both copies are awake but have had no frame, and again
    // after two frames, so a difference in starting shows as well.
    EXPECT_EQ(Look(reused).dump(1), Look(fresh).dump(1));
    Frames(2);
    EXPECT_EQ(Look(reused).dump(1), Look(fresh).dump(1));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Lines(LogLevel::Error).front();
}

TEST_F(PooledCopyTest, ReusedCopyRunsTheHandlersOfANewOne) {
    // One whole life: make, run, spoil, destroy. The log is returned by value, so the clear at the
    // start of the next life does not touch earlier results.
    auto life = [&] {
        g_log.clear();
        SceneObject& copy = InstantiatePooled(*bubble);
        Frames(2);
        Spoil(copy, scene());
        Destroy(copy);
        Frames(1);
        return g_log;
    };
    // The pool is empty here, so this life is that of a new copy and sets the standard for the two
    // reused ones after it.
    const std::vector<std::string> fresh = life();
    EXPECT_EQ(scene().pooledCount(), 3u);
    const std::vector<std::string> reused = life();
    EXPECT_EQ(reused, fresh);
    EXPECT_EQ(life(), fresh) << "a copy spoilt in its second life";
    EXPECT_EQ(Look(InstantiatePooled(*bubble)).dump(1), Look(Instantiate(*bubble)).dump(1));
    // The root's component wakes and is enabled before the child's component wakes; Start and the
    // one logged Update come after the whole tree is awake.
    const std::vector<std::string> start = {"Bubble:Awake", "Bubble:OnEnable", "Inner:PlTag:Awake", "Bubble:Start",
                                            "Bubble:Update"};
    ASSERT_GE(fresh.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(fresh.begin(), fresh.begin() + 5), start);
    // Spoil renamed the root, and PlTag logs nothing on destruction, so the root's body has the
    // last word.
    EXPECT_EQ(fresh.back(), "Renamed:OnDestroy");
}

TEST_F(PooledCopyTest, ComponentWhoseStateIsItsFieldsKeepsItsMemoryAndStartsAsNew) {
    EXPECT_TRUE(TypeOf<PlFields>().stateIsFields);
    EXPECT_FALSE(TypeOf<PlFieldsPlus>().stateIsFields);
    auto& kept = fish->root().AddComponent<PlFields>();
    kept.count = 4;
    kept.target = Ref<SceneObject>(fish->root());  // inside the tree: each copy points at itself
    fish->root().AddComponent<PlFieldsPlus>();
    SceneObject& first = InstantiatePooled(*fish);
    Frames(1);
    // A PlFieldsPlus is a PlFields too, but it was added later, so this lookup returns the plain
    // one.
    auto* fields = first.GetComponent<PlFields>();
    auto* plus = first.GetComponent<PlFieldsPlus>();
    // Kept beside the raw pointer: after the reuse the address must be the same while this Ref
    // must be empty.
    const Ref<PlFields> oldFields(fields);
    fields->count = 9;
    fields->target = nullptr;
    fields->SetEnabled(false);
    plus->own = 5;
    Destroy(first);
    Frames(1);

    // Drops the first life's lines, so the counts at the end cover just the reused and the fresh
    // copy.
    g_log.clear();
    SceneObject& reused = InstantiatePooled(*fish);
    ASSERT_EQ(&reused, &first);
    EXPECT_EQ(reused.GetComponent<PlFields>(), fields) << "remade rather than kept";
    EXPECT_FALSE(oldFields) << "a Ref from its earlier life came back";
    // The derived type makes no promise about its state, so the 5 written in the earlier life must
    // be gone.
    EXPECT_EQ(reused.GetComponents<PlFieldsPlus>().front()->own, 0);
    EXPECT_EQ(reused.GetComponent<PlFields>()->target.get(), &reused);
    SceneObject& fresh = Instantiate(*fish);
    fresh.name = reused.name;
    Frames(1);
    EXPECT_EQ(Look(reused).dump(1), Look(fresh).dump(1));
    // PlFieldsPlus inherits the handlers and logs under the same text, so two types in two copies
    // make 4 lines.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Fish:PlFields:Start"), 4) << "each of the two types in each copy";
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Fish:PlFields:Awake"), 4);
}

TEST_F(PooledCopyTest, CopyMadeInWorldSpaceSitsWhereAMovedCopyWouldAndWakesUnderItsParent) {
    SceneObject& base = scene().CreateObject("Base");
    base.transform.SetLocalPosition({0.5f, -2, 7});
    base.transform.SetLocalRotation(glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3))));
    SceneObject& holder = scene().CreateObject("Holder", &base);
    holder.transform.SetLocalPosition({3, 1, -1});
    // The uneven scale under two rotations makes the pose depend on the exact way the parent's
    // transform is undone; a plain offset would hide a wrong order of steps.
    holder.transform.SetLocalScale({0.3f, 2, 1.7f});
    holder.transform.SetLocalRotation(glm::angleAxis(-1.1f, glm::vec3(0, 0, 1)));
    SceneObject& root = fish->root();
    root.AddComponent<PlWhere>();
    root.transform.SetLocalPosition({1, 2, 3});
    root.transform.SetLocalRotation(glm::angleAxis(0.4f, glm::vec3(0, 1, 0)));
    root.transform.SetLocalScale({1.5f, 1, 0.5f});

    // The yardstick: a copy made without a parent and then moved under the holder with its world
    // pose kept.
    SceneObject& moved = Instantiate(*fish);
    moved.transform.SetParent(&holder.transform, true);
    const std::string pose = Look(moved)["pose"].dump();
    g_log.clear();
    SceneObject& made = InstantiateInWorld(*fish, holder.transform);
    SceneObject& pooled = InstantiatePooledInWorld(*fish, holder.transform);
    // The moved copy woke before the clear, so the two lines come from the plain and the pooled
    // copy, both of which had their parent before Awake.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Fish:Awake under Holder"), 2);
    Destroy(pooled);
    Frames(1);
    SceneObject& reused = InstantiatePooledInWorld(*fish, holder.transform);
    ASSERT_EQ(&reused, &pooled);
    for (const SceneObject* o : {&made, &reused}) {
        EXPECT_EQ(o->transform.parent(), &holder.transform);
        // Poses are compared as printed numbers, with no tolerance, so the direct way has to
        // arrive at the same values as the move.
        EXPECT_EQ(Look(*o)["pose"].dump(), pose);
    }
}

TEST_F(PooledCopyTest, SetUpStepRunsBeforeTheCopysHandlers) {
    SceneObject& holder = scene().CreateObject("Holder");
    // Differs from the default of 3, so the set-up line shows that the template's fields are
    // already in the copy when the step runs.
    fish->root().GetComponent<PlBody>()->hp = 6;
    // Sees the copy placed and with its fields, and switches its body off before it wakes.
    auto off = [](SceneObject& o) {
        auto* body = o.GetComponent<PlBody>();
        g_log.push_back(o.name + ":setup under " + o.transform.parent()->sceneObject().name + " hp " +
                        std::to_string(body->hp));
        body->SetEnabled(false);
    };
    // Awake still runs for a body that the step switched off; OnEnable and Start do not, so no
    // third line may follow.
    const std::vector<std::string> expected = {"Fish:setup under Holder hp 6", "Fish:Awake"};
    struct Case {
        const char* name;
        bool pooled;
        std::size_t waiting;  // copies in the pool before the copy is made
    };
    // The order matters: the plain copy leaves nothing in the pool, the new pooled copy leaves its
    // one object there, and the third case picks that one up. Hence 0, 0 and 1 waiting.
    for (const Case& c : {Case{"plain copy", false, 0}, Case{"new pooled copy", true, 0}, Case{"reused copy", true, 1}}) {
        EXPECT_EQ(scene().pooledCount(), c.waiting) << c.name;
        g_log.clear();
        SceneObject& copy = c.pooled ? InstantiatePooledInWorld(*fish, holder.transform, off)
                                     : InstantiateInWorld(*fish, holder.transform, off);
        EXPECT_EQ(g_log, expected) << c.name;
        Frames(1);
        EXPECT_EQ(g_log, expected) << c.name << ": no enable handler and no start";
        const auto* body = copy.GetComponent<PlBody>();
        EXPECT_TRUE(body->isAwake() && !body->isLive()) << c.name;
        Destroy(copy);
        Frames(1);
    }
}

TEST_F(PooledCopyTest, OtherPooledCopiesInsideGoToTheirOwnPools) {
    SceneObject& b = InstantiatePooled(*bubble);
    SceneObject& f = InstantiatePooled(*fish);
    f.transform.SetParent(&b.transform, true);
    // A plain copy under the same parent, to show that only the pooled fish is saved when the
    // bubble is destroyed.
    SceneObject& plain = Instantiate(*fish);
    plain.transform.SetParent(&b.transform, true);
    const SceneObject* fishMemory = &f;
    Frames(1);
    Destroy(b);
    Frames(1);
    EXPECT_EQ(scene().pooledCount(), 4u);  // the bubble's three objects and the pooled fish
    EXPECT_EQ(&InstantiatePooled(*fish), fishMemory);
    SceneObject& again = InstantiatePooled(*bubble);
    // Just Inner and Off: neither fish came back as part of the bubble.
    EXPECT_EQ(again.transform.childCount(), 2);
    EXPECT_EQ(scene().pooledCount(), 0u);
    // The plain fish died with the bubble, so the one found is the pooled fish, which must not
    // hang under its former parent.
    EXPECT_EQ(scene().Find("Fish")->transform.parent(), nullptr);
}

TEST_F(PooledCopyTest, CopyThatNoLongerFitsItsTemplateIsFreed) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; they get
        // all they change as arguments.
        void (*change)(SceneObject& copy, Template& tmpl);
    };
    const Case cases[] = {
        {"a template child destroyed", [](SceneObject& c, Template&) { Destroy(c.transform.Find("Inner")->sceneObject()); }},
        {"a template child moved out", [](SceneObject& c, Template&) { c.transform.Find("Off")->SetParent(nullptr); }},
        {"a template component destroyed", [](SceneObject& c, Template&) { Destroy(*c.GetComponent<PlBody>()); }},
        {"the template given a component", [](SceneObject&, Template& t) { t.root().AddComponent<PlTag>(); }},
    };
    // A copy fresh from its template, and one that came back from the pool before it was changed.
    for (const Case& k : cases) {
        for (const bool revived : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (revived ? ", revived" : ""));
            // Called again by hand for each case, because the last one changes the template itself
            // and Clear empties the scene between cases.
            SetUp();
            if (revived) {
                // Sends one copy through the pool, so the copy made next is a reused one.
                Destroy(InstantiatePooled(*bubble));
                Frames(1);
            }
            SceneObject& copy = InstantiatePooled(*bubble);
            Frames(1);
            k.change(copy, *bubble);
            Frames(1);
            Destroy(copy);
            Frames(1);
            SceneObject& next = InstantiatePooled(*bubble);
            EXPECT_EQ(Look(next).dump(1), Look(Instantiate(*bubble)).dump(1));
            // Objects of the changed copy that were still waiting in the pool would be counted
            // here.
            EXPECT_EQ(scene().pooledCount(), 0u);
            Destroy(next);
            Frames(1);
            scene().Clear(false);
        }
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Lines(LogLevel::Error).front();
}

TEST_F(PooledCopyTest, ReusedCopyThatStopsHearingTriggersIsReportedToWhoFollowsIt) {
    SceneObject& copy = InstantiatePooled(*fish);
    // Added to this copy and not to the template, so the reused copy has to lose it and stop
    // hearing triggers.
    copy.AddComponent<PlEar>();
    ASSERT_TRUE(copy.hearsTriggers());
    // A system that keeps following the memory (as the physics world follows a collider's object).
    copy.transform.SetFollowed(true);
    std::vector<Scene::Changed> changed;
    // Takes away the changes from making the copy. With the destruction taken as well, the one
    // entry checked at the end can only come from the reuse.
    scene().TakeChanged(changed);
    Destroy(copy);
    Frames(1);
    scene().TakeChanged(changed);  // its destruction
    SceneObject& reused = InstantiatePooled(*fish);
    ASSERT_EQ(&reused, &copy);
    EXPECT_FALSE(reused.hearsTriggers());
    scene().TakeChanged(changed);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].object.get(), &reused);
}

TEST_F(PooledCopyTest, PoolsAreFreedWithTheSceneAndLeftOutOfItsCount) {
    const std::size_t before = scene().objectCount();
    SceneObject& a = InstantiatePooled(*bubble);
    // A second bubble inside the first: destroying the outer one pools both, 3 + 3 = 6 objects.
    InstantiatePooled(*bubble, glm::vec3(0, 4, 0), glm::quat(1, 0, 0, 0), &a.transform);
    Frames(1);
    Destroy(a);
    Frames(1);
    EXPECT_EQ(scene().pooledCount(), 6u);
    EXPECT_EQ(scene().objectCount(), before);
    // Taken while the pool is full, so it includes the pooled handles. Each bubble has three
    // objects, a PlBody and a PlTag, which makes 5, and two of them make 10.
    const std::size_t live = handles::LiveCount();
    scene().Clear(false);
    EXPECT_EQ(scene().pooledCount(), 0u);
    EXPECT_EQ(handles::LiveCount(), live - 10);  // six objects and their four components
}

}  // namespace
}  // namespace tide
