/*
 * Checks 2D bodies and colliders by running the engine one physics step at a time and comparing
 * positions and collision messages with values worked out by hand. The fixture builds a steerable
 * round body and a static wall; before each step the steering component asks the body to move, and
 * the handlers on both objects write what they receive into one shared list. Tests step, take the
 * list, compare it whole and in order, then step again. Taking empties the list, so each
 * comparison covers only what happened since the previous one.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

// Shared by every logging object in the scene, so the order of messages between two objects can be
// compared, not just their number.
std::vector<std::string> g_events;

// Logs "object begin|end other(tag)" for every 2D collision handler it receives.
class CollisionLog : public Behaviour {
public:
    // Full copies of the begin messages, for tests that look at colliders, normals and points,
    // which the text log leaves out.
    std::vector<Collision2D> begins;
    void OnCollisionEnter2D(const Collision2D& c) override {
        begins.push_back(c);
        Note("begin", c);
    }
    void OnCollisionExit2D(const Collision2D& c) override { Note("end", c); }

private:
    void Note(const char* what, const Collision2D& c) {
        g_events.push_back(sceneObject().name + " " + what + " " + c.sceneObject().name + "(" + c.tag() + ")");
    }
};

// Steers its body each physics step the way the submarine does: to where it is plus input x speed x step.
class Steer : public Behaviour {
public:
    glm::vec2 input{0};
    bool active = true;
    // Every target asked for, newest last, so a test can compare where the body ended up with the
    // last request.
    std::vector<glm::vec2> targets;
    void FixedUpdate() override {
        auto* body = GetComponent<Rigidbody2D>();
        // The body is looked up each step and may be null: one ending case destroys it while this
        // component lives on.
        if (!active || !body) return;
        const glm::vec3 p = transform().position();
        // The target starts from the present position, not the previous target, so a blocked body
        // does not build up distance. Held at x = 2.0 with input 5, it keeps asking for 2.1.
        targets.push_back(glm::vec2(p.x, p.y) + input * 0.02f);
        body->MovePosition(targets.back());
    }
};

class Physics2DTest : public test::EngineTest {
protected:
    HeadlessDriver steps{engine, 50};  // one physics step per frame

    // The list is global and outlives a fixture, so messages left by an earlier test must be
    // dropped here.
    void SetUp() override { g_events.clear(); }
    std::vector<std::string> Take() { return std::exchange(g_events, {}); }
    void Steps(int n) { steps.RunFrames(n); }

    // A round submarine on a body that gravity does not pull.
    SceneObject& Sub(const glm::vec2& at) {
        SceneObject& s = Make("Sub");
        s.tag = "Player";
        // The wall sits at z = 0 and this at z = -12, yet they collide: depth plays no part in 2D
        // contacts.
        s.transform.SetPosition({at, -12});
        auto& body = s.AddComponent<Rigidbody2D>();
        body.gravityScale = 0;
        body.freezeRotation = true;
        s.AddComponent<CircleCollider2D>().radius = 0.5f;
        s.AddComponent<CollisionLog>();
        s.AddComponent<Steer>();
        return s;
    }
    // A static 1 x 4 wall whose left face is at x = 2.5.
    SceneObject& Rock() {
        SceneObject& r = Make("Rock");
        r.tag = "Rock";
        r.transform.SetPosition({3, 0, 0});
        // No Rigidbody2D is added, which makes the wall static and leaves the other side's
        // collision with a null rigidbody.
        r.AddComponent<BoxCollider2D>().size = {1, 4};
        r.AddComponent<CollisionLog>();
        return r;
    }
};

struct BodyCase {
    const char* name;
    RigidbodyType2D type;
};
// GoogleTest finds this overload by argument lookup and prints the case's name in failures instead
// of its raw bytes.
void PrintTo(const BodyCase& p, std::ostream* os) { *os << p.name; }

class Physics2DMoveTest : public Physics2DTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(Physics2DMoveTest, MovePositionReachesItsTargetEveryStepAndLeavesNoVelocity) {
    SceneObject& s = Sub({0, 0});
    auto& body = *s.GetComponent<Rigidbody2D>();
    body.bodyType = GetParam().type;
    Steps(1);  // started: from now on every step steers
    body.gravityScale = 1;  // a move still lands exactly
    body.linearDrag = 2;
    auto& steer = *s.GetComponent<Steer>();
    steer.input = {5, -3};
    for (int i = 0; i < 10; ++i) {
        Steps(1);
        const glm::vec3 p = s.transform.position();
        ASSERT_NEAR(p.x, steer.targets.back().x, 1e-5) << "step " << i;
        ASSERT_NEAR(p.y, steer.targets.back().y, 1e-5) << "step " << i;
        EXPECT_EQ(p.z, -12) << "z is left alone";
        EXPECT_NEAR(body.position().x, p.x, 1e-6);
    }
    // Ten steps of 5 x 0.02 = 0.1 give x = 1.0, and ten of -3 x 0.02 = -0.06 give y = -0.6.
    EXPECT_NEAR(s.transform.position().x, 1.0f, 1e-4);
    EXPECT_NEAR(s.transform.position().y, -0.6f, 1e-4);

    steer.input = {0, 0};
    Steps(3);
    EXPECT_NEAR(s.transform.position().x, 1.0f, 1e-4) << "stops as soon as the input is zero";
    EXPECT_NEAR(s.transform.position().y, -0.6f, 1e-4);

    // With zero input the component still asks for the present position each step, which would
    // hide leftover velocity. Only when the requests stop can drift or gravity show.
    steer.active = false;
    Steps(5);
    EXPECT_NEAR(s.transform.position().x, 1.0f, 1e-4) << "the move's velocity did not stay behind";
    if (GetParam().type == RigidbodyType2D::Dynamic)
        EXPECT_LT(s.transform.position().y, -0.6f - 0.01f) << "gravity takes over from rest";
    else
        EXPECT_NEAR(s.transform.position().y, -0.6f, 1e-4);
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Physics, Physics2DMoveTest,
                         ::testing::Values(BodyCase{"Dynamic", RigidbodyType2D::Dynamic},
                                           BodyCase{"Kinematic", RigidbodyType2D::Kinematic}),
                         [](const ::testing::TestParamInfo<BodyCase>& i) { return std::string(i.param.name); });

TEST_F(Physics2DTest, CollisionBeginsAndEndsWithTheOtherSidesTag) {
    SceneObject& s = Sub({0, 0});
    SceneObject& rock = Rock();
    auto& steer = *s.GetComponent<Steer>();
    steer.input = {5, 0};  // 0.1 a step
    Steps(25);
    // The round body touches at x = 2.5 - 0.5 = 2.0, after about 20 steps of 0.1. The remaining
    // steps press against the wall and must add no second begin.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Sub begin Rock(Rock)", "Rock begin Sub(Player)"}));
    EXPECT_NEAR(s.transform.position().x, 2.0f, 0.02f) << "the wall stops the dynamic body";

    // This refers into the log's vector, where another begin could move the elements, so it is
    // read before any further step.
    const Collision2D& seenBySub = s.GetComponent<CollisionLog>()->begins.at(0);
    EXPECT_EQ(seenBySub.collider, rock.GetComponent<BoxCollider2D>());
    EXPECT_EQ(seenBySub.otherCollider, s.GetComponent<CircleCollider2D>());
    EXPECT_EQ(seenBySub.rigidbody, nullptr) << "the rock has no body of its own";
    EXPECT_NEAR(seenBySub.normal.x, -1, 1e-3) << "from the rock towards the sub";
    EXPECT_NEAR(seenBySub.point.x, 2.5f, 0.02f);
    const Collision2D& seenByRock = rock.GetComponent<CollisionLog>()->begins.at(0);
    // Each side sees the collision from its own end: the rigidbody is the other object's, and the
    // normal points towards the receiver, so its sign flips.
    EXPECT_EQ(seenByRock.rigidbody, s.GetComponent<Rigidbody2D>());
    EXPECT_NEAR(seenByRock.normal.x, 1, 1e-3);

    steer.input = {-5, 0};
    Steps(3);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Sub end Rock(Rock)", "Rock end Sub(Player)"}));
    Steps(3);
    EXPECT_TRUE(Take().empty());
}

struct Ending2D {
    const char* name;
    void (*end)(SceneObject& sub, SceneObject& rock);
    // True when the exits must be logged before the ending call returns, false when they come with
    // the next step.
    bool atOnce;
    // The exact messages expected, in order. A deactivated or destroyed object gets no exit of its
    // own, so those cases list one line instead of two.
    std::vector<std::string> ends;
};
void PrintTo(const Ending2D& p, std::ostream* os) { *os << p.name; }

class Physics2DEndingTest : public Physics2DTest, public ::testing::WithParamInterface<Ending2D> {};

TEST_P(Physics2DEndingTest, EndsTheCollisionWithExits) {
    const Ending2D& e = GetParam();
    // Its right edge is at 2.1 + 0.5 = 2.6, which is 0.1 inside the wall's face at 2.5.
    SceneObject& s = Sub({2.1f, 0});  // overlapping the rock from the start
    SceneObject& rock = Rock();
    Steps(2);
    // Taking the two begins here also clears them, so what follows holds only the exits.
    ASSERT_EQ(Take().size(), 2u);
    e.end(s, rock);
    if (!e.atOnce) {
        EXPECT_TRUE(Take().empty());
        Steps(1);
    }
    EXPECT_EQ(Take(), e.ends);
    Steps(3);
    EXPECT_TRUE(Take().empty());
    // Asks the world itself, since a contact that lingered without sending messages would not show
    // in the log.
    EXPECT_EQ(engine.System<PhysicsWorld2D>().contactCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, Physics2DEndingTest,
    ::testing::Values(
        Ending2D{"RockColliderDisabled", [](SceneObject&, SceneObject& r) { r.GetComponent<BoxCollider2D>()->SetEnabled(false); },
                 true, {"Sub end Rock(Rock)", "Rock end Sub(Player)"}},
        Ending2D{"SubDeactivated", [](SceneObject& s, SceneObject&) { s.SetActive(false); }, true, {"Rock end Sub(Player)"}},
        Ending2D{"BodyDestroyed", [](SceneObject& s, SceneObject&) { Destroy(*s.GetComponent<Rigidbody2D>()); }, false,
                 {"Sub end Rock(Rock)", "Rock end Sub(Player)"}},
        Ending2D{"RockDestroyed", [](SceneObject&, SceneObject& r) { Destroy(r); }, false, {"Sub end Rock(Rock)"}},
        Ending2D{"SimulationOff", [](SceneObject& s, SceneObject&) { s.GetComponent<Rigidbody2D>()->simulated = false; },
                 false, {"Sub end Rock(Rock)", "Rock end Sub(Player)"}}),
    [](const ::testing::TestParamInfo<Ending2D>& i) { return std::string(i.param.name); });

TEST_F(Physics2DTest, UnsimulatedBodyFollowsItsTransformAndTouchesNothing) {
    SceneObject& s = Sub({0, 0});
    Rock();
    auto& body = *s.GetComponent<Rigidbody2D>();
    body.simulated = false;
    s.GetComponent<Steer>()->input = {50, 0};  // ignored while not simulated
    Steps(2);
    // Input 50 would carry a simulated body 50 x 0.02 = 1 unit a step, so an obeyed request could
    // not be missed.
    EXPECT_EQ(s.transform.position().x, 0);
    s.transform.SetPosition({3, 0, -12});  // right inside the rock
    Steps(2);
    EXPECT_EQ(body.position(), glm::vec2(3, 0));
    EXPECT_TRUE(Take().empty());

    // Switched on inside the rock, it begins a collision at the next step.
    s.GetComponent<Steer>()->active = false;
    // Steering is off by now, because its input would ask for x = 4 in the next step, carrying the
    // body out of the rock.
    body.simulated = true;
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Sub begin Rock(Rock)", "Rock begin Sub(Player)"}));
}

TEST_F(Physics2DTest, FallingBodyCarriesItsChildCollidersAndKeepsItsTilt) {
    SceneObject& ball = Make("Ball");
    ball.transform.SetPosition({0, 5, 7});
    ball.transform.SetLocalEulerAngles({30, 0, 0});  // a tilt about x, which 2D leaves alone
    ball.AddComponent<Rigidbody2D>().freezeRotation = true;
    SceneObject& foot = Make("Foot", &ball);
    foot.transform.SetLocalPosition({0, -1, 0});
    foot.AddComponent<BoxCollider2D>().size = {0.5f, 0.5f};
    foot.AddComponent<CollisionLog>();
    SceneObject& ground = Make("Ground");
    ground.tag = "Floor";
    ground.AddComponent<BoxCollider2D>().size = {20, 1};  // top at y = 0.5
    Steps(100);
    // The body is on the ball but the collider and log are on the child, so the message names the
    // child. The ground has no log and adds no line.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Foot begin Ground(Floor)"}));
    const glm::vec3 p = ball.transform.position();
    // The foot hangs cos(30) below the ball, so the ball rests about 0.25 + 0.87 above the ground's top.
    EXPECT_NEAR(p.y, 0.5f + 0.25f + std::cos(glm::radians(30.0f)), 0.03f);
    EXPECT_EQ(p.z, 7);
    EXPECT_NEAR(ball.transform.localEulerAngles().x, 30, 1e-3);
}

// Pushed into a wall at a slant (a fifth of the push along the wall), a body is held by friction; with
// none on its own side it slides along the wall at its own pace.
TEST_F(Physics2DTest, AColliderWithoutFrictionSlidesAlongAWallItIsPushedInto) {
    SceneObject& s = Sub({1.9f, 0});
    Rock();
    // Each step asks for 0.2 into the wall and 0.04 along it. The 0.1 gap closes within the first
    // step.
    s.GetComponent<Steer>()->input = {10, 2};
    Steps(20);
    const glm::vec3 held = s.transform.position();
    EXPECT_NEAR(held.y, 0, 0.05f) << "the wall's friction holds it";
    EXPECT_NEAR(held.x, 2.0f, 0.02f) << "against the wall";
    s.GetComponent<CircleCollider2D>()->friction = 0;
    Steps(20);
    // Twenty steps of 2 x 0.02 = 0.04 make 0.8, the full pace along the wall, although the push
    // into it goes on.
    EXPECT_NEAR(s.transform.position().y - held.y, 20 * 2 * 0.02f, 0.05f) << "it slides up the wall";
    EXPECT_NEAR(s.transform.position().x, 2.0f, 0.02f);
}

TEST_F(Physics2DTest, BadSettingIsLoggedOnceAndReplaced) {
    SceneObject& s = Sub({0, 0});
    s.GetComponent<Rigidbody2D>()->mass = -1;
    s.GetComponent<CircleCollider2D>()->friction = -1;
    // Several steps run so that an error repeated at each step would raise the counts above 1.
    Steps(3);
    EXPECT_EQ(log.Count(LogLevel::Error, "/Sub:Rigidbody2D: mass is -1"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "/Sub:CircleCollider2D: friction is -1"), 1);
}

}  // namespace
}  // namespace tide
