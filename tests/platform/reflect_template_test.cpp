/*
 * Loads a small scene holding one template, copies templates into it, and checks what each copy
 * contains, when it wakes and where its references lead. SetUp loads the scene afresh and empties
 * g_events, the list shared by the tests in which waking components leave an entry, so each test
 * can compare the whole list with what it expects. The components declared here add cases of their
 * own: references inside a list of records, a copy made during Awake, and private state that
 * Describe does not name. The tests then compare pointers, since a wrongly mapped reference would
 * still lead to an object of the right name.
 */
#include <gtest/gtest.h>

#include "platform/reflect/SceneLibrary.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/TypeBuilder.h"
#include "reflect_fixture.h"
#include "support/EngineFixture.h"

namespace tide::reflect_test {
namespace {

// A fish template whose spawner names the template's own body and catcher (inner) and the scene's
// sea (outer); its asset names the template back.
const char* kScene = R"({
    "objects": [{"name": "Sea"}, {"name": "Pond"}],
    "templates": {"Tuna": {"tag": "Fish", "position": [0, 5, 0],
        "components": [
            {"type": "RfSpawner", "count": 2, "target": "@./Body", "catcher": "@.:RfCatcher",
             "layers": [{"area": "@/Sea"}], "item": "@asset:tuna"},
            {"type": "RfCatcher", "vfx": "@./Body/Fin"},
            {"type": "RfEarly", "enabled": false, "buddy": "@/Pond"}],
        "children": [{"name": "Body", "children": [{"name": "Fin"}]}]}},
    "assets": {"tuna": {"type": "RfFishAsset", "prefab": "@template:Tuna"}}})";

// A route whose only references sit in a list of records.
struct RtPost {
    // Describe is the only route by which a copy learns of this reference, so a record type has to
    // describe its fields just as a component does.
    Ref<SceneObject> at;
    int n = 0;
    template <class B>
    static void Describe(B& b) {
        b.Field("at", &RtPost::at);
        b.Field("n", &RtPost::n);
    }
};
class RtRoute : public Component {
public:
    std::vector<RtPost> posts;
    template <class B>
    static void Describe(B& b) {
        b.Field("posts", &RtRoute::posts);
    }
};
TIDE_COMPONENT(RtRoute)

// Copies another template under itself as it wakes, from inside the batch that wakes it.
class RtHatch : public Component {
public:
    TemplateRef chick;
    // The null check lets the component wake without a template. The new object goes under this
    // one's transform, so the outer copy gains a child while its own batch of Awake calls is still
    // running.
    void Awake() override {
        if (chick) Instantiate(chick, &transform());
    }
    template <class B>
    static void Describe(B& b) {
        b.Field("chick", &RtHatch::chick);
    }
};
TIDE_COMPONENT(RtHatch)

// Fields of plain bytes around state of its own, which a copy must leave as a new component has it.
class RtPacked : public Component {
public:
    int a = 0;
    float b = 0;
    // The value is set by hand and left out of Describe. A copy that took the object's bytes as a
    // block would carry it along, and own() would then give it away.
    void SetOwn(int v) { own_ = v; }
    int own() const { return own_; }

private:
    int own_ = 0;

public:
    glm::vec3 c{0};
    std::string label;
    bool d = false;
    template <class B>
    static void Describe(B& b) {
        // The fields are named in another order than they are declared in, with own_ lying between
        // b and c, so copying must go by each field's own place and not by one run from the first
        // to the last.
        b.Field("label", &RtPacked::label);
        b.Field("c", &RtPacked::c);
        b.Field("a", &RtPacked::a);
        b.Field("d", &RtPacked::d);
        b.Field("b", &RtPacked::b);
    }
};
TIDE_COMPONENT(RtPacked)

class TemplateTest : public test::EngineTest {
protected:
    void SetUp() override {
        // The list outlives a single test, so what an earlier test left in it would break the
        // exact comparisons below.
        g_events.clear();
        const SceneLoadResult r = SceneFile::LoadText(kScene, scene(), "tuna.json");
        ASSERT_TRUE(r.ok()) << r.Report();
        tuna = scene().library->FindTemplate("Tuna");
        ASSERT_TRUE(tuna);
    }
    TemplateRef tuna;
};

TEST_F(TemplateTest, TemplateIsInspectableButOutsideTheScene) {
    const SceneObject& root = tuna->root();
    EXPECT_EQ(root.tag, "Fish");
    ASSERT_NE(root.GetComponent<RfSpawner>(), nullptr);
    EXPECT_EQ(root.GetComponent<RfSpawner>()->count, 2);
    ASSERT_NE(root.transform.Find("Body"), nullptr);
    EXPECT_EQ(root.GetComponent<RfSpawner>()->target.get(), &root.transform.Find("Body")->sceneObject());
    EXPECT_EQ(scene().library->FindAsset<RfFishAsset>("tuna")->prefab, tuna);
    // It reads like a root object of its own, awake or not.
    EXPECT_EQ(root.transform.parent(), nullptr);
    EXPECT_EQ(root.path(), "/Tuna");
    EXPECT_TRUE(root.activeInHierarchy());
    EXPECT_FALSE(root.GetComponent<RfSpawner>()->isAwake());

    // Two frames give handlers a chance to run late, not just during loading.
    Frames(2);
    EXPECT_TRUE(g_events.empty()) << "a template's handlers never run";
    EXPECT_EQ(scene().Find("Tuna"), nullptr);
    EXPECT_TRUE(scene().FindAll<RfSpawner>().empty());
    // Sea and Pond are the two. Tuna, Body and Fin belong to the template and are not counted.
    EXPECT_EQ(scene().objectCount(), 2u);
}

TEST_F(TemplateTest, CopyPointsInnerReferencesIntoItselfAndKeepsOuterOnes) {
    SceneObject& pond = *scene().Find("/Pond");
    SceneObject& a = Instantiate(tuna, {1, 0, 0}, QuatFromEuler({0, 90, 0}), &pond.transform);
    SceneObject& b = Instantiate(tuna);
    // RfEarly comes last in the template's component list and is disabled, yet its Awake is
    // recorded first in each copy: order of execution decides, and being disabled does not prevent
    // waking.
    EXPECT_EQ(g_events, (std::vector<std::string>{"Tuna:RfEarly:Awake", "Tuna:RfSpawner:Awake", "Tuna:RfEarly:Awake",
                                                  "Tuna:RfSpawner:Awake"}))
        << "each copy wakes, by execution order, once its fields are in place";

    // Both copies go through the same checks, so a reference that led into the template or into
    // the other copy would fail for at least one of them.
    for (SceneObject* copy : {&a, &b}) {
        const RfSpawner& s = *copy->GetComponent<RfSpawner>();
        EXPECT_TRUE(s.sawTarget);
        EXPECT_EQ(s.target.get(), &copy->transform.Find("Body")->sceneObject());
        EXPECT_EQ(s.catcher.get(), copy->GetComponent<RfCatcher>());
        EXPECT_EQ(copy->GetComponent<RfCatcher>()->vfx.get(), &copy->transform.Find("Body/Fin")->sceneObject());
        EXPECT_EQ(s.layers.at(0).area.get(), scene().Find("/Sea")) << "outer references stay";
        EXPECT_EQ(copy->GetComponent<RfEarly>()->buddy.get(), &pond);
        EXPECT_FALSE(copy->GetComponent<RfEarly>()->enabled());
        EXPECT_EQ(s.item, scene().library->FindAsset<RfFishAsset>("tuna"));
        EXPECT_EQ(copy->tag, "Fish");
    }
    EXPECT_EQ(a.transform.parent(), &pond.transform);
    EXPECT_NEAR(glm::distance(a.transform.position(), glm::vec3(1, 0, 0)), 0, 1e-5);
    EXPECT_EQ(b.transform.parent(), nullptr);
    EXPECT_EQ(b.transform.localPosition(), glm::vec3(0, 5, 0)) << "without a pose, the template's own";
    EXPECT_EQ(scene().FindAll<RfSpawner>().size(), 2u);

    // A copy of a live copy points into the newest copy, by the same rules.
    a.GetComponent<RfSpawner>()->count = 9;
    // The source is now a scene object with a changed count, so 9 instead of the template's 2
    // shows that values come from the live object. Its parent, Pond, is not taken over.
    SceneObject& c = Instantiate(a);
    EXPECT_EQ(c.GetComponent<RfSpawner>()->count, 9);
    EXPECT_EQ(c.GetComponent<RfSpawner>()->target.get(), &c.transform.Find("Body")->sceneObject());
    EXPECT_EQ(c.transform.parent(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(TemplateTest, EmptyOrReleasedTemplatesFailClearly) {
    EXPECT_THROW(Instantiate(TemplateRef()), NullRefError);

    SceneObject& pond = *scene().Find("/Pond");
    Destroy(pond);
    EXPECT_THROW(Instantiate(tuna, &pond.transform), ContentError) << "not under an object being destroyed";

    TemplateRef kept;
    {
        // The inner block ends this engine while kept still holds the template. The handle stays
        // usable for name() and released(), but root() has to throw because the objects are gone.
        Engine other;
        ASSERT_TRUE(SceneFile::LoadText(kScene, other.scene()).ok());
        kept = other.scene().library->FindTemplate("Tuna");
    }
    EXPECT_EQ(kept->name(), "Tuna");
    EXPECT_TRUE(kept->released()) << "its tree went with its scene";
    EXPECT_THROW((void)kept->root(), NullRefError);
}

TEST_F(TemplateTest, TemplatesBuiltInCodeAndFromObjects) {
    std::shared_ptr<Template> coin = Template::Create(scene(), "Coin");
    // The child is created through the scene that the template's root belongs to, not through the
    // test's scene, so it becomes part of the template.
    SceneObject& body = coin->root().scene().CreateObject("Body", &coin->root());
    auto& spawner = coin->root().AddComponent<RfSpawner>();
    spawner.target = &body;
    EXPECT_TRUE(g_events.empty());

    SceneObject& copy = Instantiate(*coin);
    EXPECT_EQ(copy.GetComponent<RfSpawner>()->target.get(), &copy.transform.Find("Body")->sceneObject());

    std::shared_ptr<Template> again = Template::FromObject(copy, "Coin2");
    EXPECT_EQ(again->root().name, "Coin");
    EXPECT_EQ(again->root().GetComponent<RfSpawner>()->target.get(),
              &again->root().transform.Find("Body")->sceneObject());
    // The list is still one entry long after FromObject, so taking a template from a live object
    // wakes nothing.
    EXPECT_EQ(g_events, std::vector<std::string>{"Coin:RfSpawner:Awake"}) << "only the scene copy woke";
}

TEST_F(TemplateTest, CopiesEveryFieldAndNoStateOfItsOwn) {
    std::shared_ptr<Template> crate = Template::Create(scene(), "Crate");
    // Each field gets a value other than its default, so one that the copy skipped would show up
    // as 0, an empty string or false.
    auto& p = crate->root().AddComponent<RtPacked>();
    p.a = 7;
    p.b = 2.5f;
    p.c = {1, 2, 3};
    p.label = "a label too long for the short-string buffer";
    p.d = true;
    p.SetOwn(42);
    for (int round = 0; round < 2; ++round) {  // the second copy reuses what the first learnt of the type
        const auto& copy = *Instantiate(*crate).GetComponent<RtPacked>();
        EXPECT_EQ(copy.a, 7);
        EXPECT_EQ(copy.b, 2.5f);
        EXPECT_EQ(copy.c, glm::vec3(1, 2, 3));
        EXPECT_EQ(copy.label, p.label);
        EXPECT_TRUE(copy.d);
        EXPECT_EQ(copy.own(), 0) << "state that no field shows was copied";
    }
}

TEST_F(TemplateTest, ReferencesInListsOfRecordsAndCopiesMadeWhileACopyWakes) {
    std::shared_ptr<Template> chick = Template::Create(scene(), "Chick");
    SceneObject& beak = chick->root().scene().CreateObject("Beak", &chick->root());
    // The first post points inside the template and the second outside it, so one list tests both
    // rules. The numbers 1 and 2 show that the plain field next to a reference is copied with it.
    chick->root().AddComponent<RtRoute>().posts = {{&beak, 1}, {scene().Find("/Sea"), 2}};
    std::shared_ptr<Template> egg = Template::Create(scene(), "Egg");
    egg->root().AddComponent<RtHatch>().chick = TemplateRef(chick);

    // Egg's copy wakes and copies Chick from within that waking. Doing it twice checks that the
    // nested copy left nothing behind that would mix up the next one.
    SceneObject& first = Instantiate(*egg);
    SceneObject& second = Instantiate(*egg);
    for (SceneObject* copy : {&first, &second}) {
        ASSERT_EQ(copy->transform.childCount(), 1);
        SceneObject& hatched = copy->transform.GetChild(0).sceneObject();
        const std::vector<RtPost>& posts = hatched.GetComponent<RtRoute>()->posts;
        ASSERT_EQ(posts.size(), 2u);
        EXPECT_EQ(posts[0].at.get(), &hatched.transform.Find("Beak")->sceneObject()) << "inner, inside a list";
        EXPECT_EQ(posts[1].at.get(), scene().Find("/Sea")) << "outer";
        EXPECT_EQ(posts[1].n, 2);
    }
    // One route for each hatched chick. The route in the Chick template itself is not found by a
    // search of the scene.
    EXPECT_EQ(scene().FindAll<RtRoute>().size(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace tide::reflect_test
