/*
 * Plays the change between raft and submarine from start to end and checks what is switched on,
 * when, and in which order. The fixture builds a small scene around the stack rig, and the static
 * underwater and raft announcements drive it in place of trigger volumes. A probe fires them on a
 * physics step, so that delays are measured from an exact step time. An entry takes 1.6 seconds
 * and a return half a second; a test has to run past these before it looks at the final state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "control/CharacterControllerMover.h"
#include "core/GameStateManager.h"
#include "core/TriggerOnRaft.h"
#include "core/TriggerUnderwater.h"
#include "fish/stack_fixture.h"
#include "fx/JumpToTarget.h"
#include "platform/anim/AnimatorController.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Rotation.h"
#include "support/EngineFixture.h"

namespace raft::test {
namespace {

// Runs an action at a chosen physics step, as a trigger volume would, and notes every step's time.
struct StepProbe : tide::Behaviour {
    int steps = 0;
    // No step matches -1, since the count is already 1 at the first comparison; the probe stays
    // idle until a test sets a step.
    int fireAt = -1;
    std::function<void()> action;
    // The time of the step itself, which can differ from the time of the frame that ran it.
    double firedAt = -1;
    std::vector<std::pair<std::uint64_t, double>> stepTimes;  // frame, time
    void FixedUpdate() override {
        stepTimes.emplace_back(tide::Time::frameCount(), tide::Time::timeAsDouble());
        if (++steps == fireAt) {
            firedAt = tide::Time::timeAsDouble();
            action();
        }
    }
};

tide::AnimatorParameter Parameter(const char* name, tide::ParameterType type) {
    tide::AnimatorParameter p;
    p.name = name;
    p.type = type;
    return p;
}

// The glass: shut, opened by "openGlass", closed by "closeGlass" at once (no cross-fade).
tide::AssetRef<tide::AnimatorController> GlassController() {
    auto c = std::make_shared<tide::AnimatorController>();
    using tide::ParameterType;
    c->parameters = {Parameter("openGlass", ParameterType::Trigger), Parameter("closeGlass", ParameterType::Trigger),
                     Parameter("working", ParameterType::Bool), Parameter("idling", ParameterType::Bool)};
    // Shut and Closed are separate states, and Closed can be reached only through Open. Seeing
    // Closed therefore proves that the glass was opened first and then closed.
    for (const char* name : {"Shut", "Open", "Closed"}) {
        tide::AnimatorState state;
        state.name = name;
        c->states.push_back(state);
    }
    auto transition = [](const char* from, const char* to, const char* trigger) {
        tide::AnimatorTransition t;
        t.from = from;
        t.to = to;
        tide::TransitionCondition condition;
        condition.parameter = trigger;
        t.conditions = {condition};
        t.duration = 0;
        return t;
    };
    c->transitions = {transition("Shut", "Open", "openGlass"), transition("Open", "Closed", "closeGlass")};
    return tide::AssetRef<tide::AnimatorController>(c);
}

tide::AssetRef<tide::AnimatorController> PlayerController() {
    auto c = std::make_shared<tide::AnimatorController>();
    using tide::ParameterType;
    // Parameters without states are enough here, as these tests read no state of the character's
    // animator.
    c->parameters = {Parameter("speed", ParameterType::Float), Parameter("isCarrying", ParameterType::Bool),
                     Parameter("doFlip", ParameterType::Trigger)};
    return tide::AssetRef<tide::AnimatorController>(c);
}

class GameStateManagerTest : public tide::test::EngineTest {
protected:
    // The batch opens before the rig is built and stays open until the last line of the
    // constructor, so the whole scene is wired inside it. A derived fixture can pass another
    // number of tails.
    explicit GameStateManagerTest(int tails = 4) : batch_(std::make_unique<tide::Scene::Batch>(scene())), rig(scene(), tails) {
        tide::SceneObject& player = *rig.player;
        player.transform.SetPosition({1, 0.5f, 2});
        player.transform.SetRotation(tide::QuatFromEuler({0, 30, 0}));
        player.AddComponent<tide::CharacterController>();
        playerAnimator = &player.AddComponent<tide::Animator>();
        playerAnimator->controller = PlayerController();
        mover = &player.AddComponent<CharacterControllerMover>();
        mover->lookObject = &player.transform.GetChild(0).sceneObject();
        mover->animator = playerAnimator;
        // Without gravity the character keeps its height of 0.5, and the return tests can compare
        // its position with the one noted at the start.
        mover->gravityValue = 0;

        tide::SceneObject& sub = *scene().Find("/Submarine");
        sub.transform.SetPosition({0, -2, 0});
        auto& body = sub.AddComponent<tide::Rigidbody2D>();
        body.gravityScale = 0;
        subAnimator = &sub.AddComponent<tide::Animator>();
        subAnimator->controller = GlassController();
        hatch = rig.Obj("Hatch", &sub).get();
        hatch->transform.SetLocalPosition({0, 1, 0});
        controller = &sub.AddComponent<SubmarineController>();
        controller->submarine = &sub;
        controller->submarineObjects = rig.Obj("Meshes", &sub);
        controller->turboEffect = rig.Obj("Turbo1", &sub, false);
        controller->turboEffect2 = rig.Obj("Turbo2", &sub, false);
        controller->gameStateCollider = rig.Obj("ReturnDetector", &sub);
        // Starts switched off, so that finding it enabled after the entry shows that the entry did
        // it.
        controller->SetEnabled(false);
        tilt = &sub.AddComponent<SubmarineChildRotation>();
        tilt->childObject = controller->submarineObjects;

        tide::SceneObject& flow = *rig.Obj("GameFlow");
        game = &flow.AddComponent<GameStateManager>();
        game->raftCamera = scene().Find("/Raft/raftCamera");
        game->underwaterCamera = rig.Obj("UnderwaterCamera", nullptr, false);
        game->raftPlayer = &player;
        game->submarineDriver = rig.Obj("Driver", &sub, false);
        game->submarineController = controller;
        game->submarineChildRotation = tilt;
        game->cmEnterSubAnim = rig.Obj("EnterCamera", nullptr, false);
        game->playerEnterPosition = hatch;
        game->sumbarineAnimator = subAnimator;
        game->playerAnimator = playerAnimator;
        // These names have to match the two Bool parameters in GlassController, which the tests
        // read back as "working" and "idling".
        game->submarineIdleTriggerName = "idling";
        game->submarineWorkTriggerName = "working";
        game->waterSplashVfx = rig.Obj("Splash", nullptr, false);
        game->fishCatcher = rig.Obj("Catcher", &sub, false);
        probe = &flow.AddComponent<StepProbe>();
        batch_.reset();
    }

    bool Active(const tide::Ref<tide::SceneObject>& o) const { return o->activeSelf(); }
    std::string Glass() { return subAnimator->currentState().name; }

    // Announces at the next physics step and runs until it came; the time of the announcement.
    double AnnounceAtNextStep(std::function<void()> action) {
        // Frames and physics steps do not coincide: at 60 frames and 50 steps a second some frames
        // contain no step. The loop below therefore runs frames until the step count has reached
        // the target, for example from 7 to 8.
        probe->fireAt = probe->steps + 1;
        probe->action = std::move(action);
        while (probe->steps < probe->fireAt) Frames(1);
        return probe->firedAt;
    }
    double Now() const { return engine.time().time; }

    // A pile of `kinds` bubbles on the player's back, as after a return.
    void Carry(int kinds) {
        // Each name is different, so every pass adds a new kind and the pile gets one bubble for
        // each.
        for (int i = 0; i < kinds; ++i) rig.inventory->Add(rig.Kind("kind" + std::to_string(i), 10 + i));
        rig.stack->AddFishOnPlayerBubblesNew();
    }
    void Dive() {
        AnnounceAtNextStep([] { TriggerUnderwater::Underwater(); });
        // Just past the 1.6 seconds at which the character goes. The assertion below leaves only
        // this helper when it fails; the calling test carries on.
        driver.RunSeconds(1.7f);
        ASSERT_FALSE(rig.player->activeSelf());
    }

    // Has to stay above rig: members are initialised in the order of declaration, and the batch
    // must be open before the rig creates its objects.
    std::unique_ptr<tide::Scene::Batch> batch_;
    StackRig rig;
    tide::Animator* playerAnimator = nullptr;
    tide::Animator* subAnimator = nullptr;
    CharacterControllerMover* mover = nullptr;
    SubmarineController* controller = nullptr;
    SubmarineChildRotation* tilt = nullptr;
    tide::SceneObject* hatch = nullptr;
    GameStateManager* game = nullptr;
    StepProbe* probe = nullptr;
};

TEST_F(GameStateManagerTest, EntryHopsThePileAwayClosesTheGlassAtOnePointOneAndSwitchesAtOnePointSix) {
    Frames(1);
    Carry(2);
    // A copy, because the stack empties its own list during the entry. A reference tests false
    // once its object is destroyed, which the last pile check relies on.
    const std::vector<tide::Ref<tide::SceneObject>> pile = rig.stack->allBubblesOnPlayer;
    const glm::vec3 s0 = rig.player->transform.localScale();

    const double t0 = AnnounceAtNextStep([] { TriggerUnderwater::Underwater(); });
    EXPECT_TRUE(game->currentUnderwaterState);
    EXPECT_FALSE(mover->movementActive);
    EXPECT_TRUE(Active(game->cmEnterSubAnim));
    EXPECT_FALSE(Active(game->raftCamera));
    EXPECT_TRUE(Active(game->waterSplashVfx));
    for (std::size_t i = 0; i < 2; ++i) {
        const auto* jump = pile[i]->GetComponent<JumpToTarget>();
        ASSERT_NE(jump, nullptr) << "bubble " << i << " hops off the back";
        EXPECT_EQ(jump->target.get(), &rig.stack->tails[i]->sceneObject());
        EXPECT_EQ(pile[i]->transform.parent(), nullptr);
    }

    // Frame by frame: when the glass shut and when the character went.
    std::uint64_t shutFrame = 0;
    double goneAt = -1, lastSeenAt = -1;
    glm::vec3 lastScale{0};
    // Runs 0.4 seconds beyond the switch at 1.6, so a character that goes late is still recorded
    // and fails on its time.
    while (Now() < t0 + 2) {
        Frames(1);
        if (!shutFrame && Glass() == "Closed") {
            shutFrame = tide::Time::frameCount();
            // Taken in the first frame that shows the closed glass, so it holds the last pose of
            // the shrinking.
            lastScale = rig.player->transform.localScale();
        }
        if (rig.player->activeSelf())
            lastSeenAt = Now();
        else if (goneAt < 0)
            goneAt = Now();
    }
    double shutStep = -1;
    // Turns the frame into the time of the physics step that ran in it. The frame's own time would
    // be too coarse to tell step 55, at 55 * 0.02 = 1.1 seconds, from step 56 at 1.12.
    for (const auto& [frame, time] : probe->stepTimes)
        if (frame == shutFrame) shutStep = time;
    EXPECT_NEAR(shutStep - t0, 1.1, 1e-4) << "the glass closes on the 55th step, not the 56th";
    // The character shrinks to half its size over 1.1 seconds. At 1.08 seconds the factor is 1 -
    // 0.5 * 0.9818 = 0.5091, clearly apart from the 0.5 that a pose at the full time would give.
    EXPECT_NEAR(lastScale.x, s0.x * (1 - 0.5f * 1.08f / 1.1f), 1e-4f) << "the last pose is of the step before";
    EXPECT_LT(lastSeenAt, t0 + 1.6);
    // The small allowance covers rounding in the summed frame times.
    EXPECT_GE(goneAt, t0 + 1.6 - 1e-6);
    EXPECT_LT(goneAt, t0 + 1.6 + 1.0 / 60) << "the character goes in the first frame at 1.6 s";

    EXPECT_TRUE(Active(game->underwaterCamera));
    EXPECT_FALSE(Active(game->cmEnterSubAnim));
    EXPECT_FALSE(Active(game->raftCamera));
    EXPECT_EQ(rig.player->transform.localScale(), glm::vec3(1));
    EXPECT_TRUE(Active(game->submarineDriver));
    EXPECT_TRUE(controller->enabled());
    EXPECT_TRUE(tilt->isActive);
    EXPECT_TRUE(subAnimator->GetBool("working"));
    EXPECT_FALSE(subAnimator->GetBool("idling"));
    EXPECT_FALSE(Active(controller->gameStateCollider)) << "the dive disarms the return detector";
    EXPECT_EQ(rig.ShownTails(), std::vector<int>{1}) << "the tail is rebuilt for the two kinds";
    EXPECT_TRUE(rig.stack->allBubblesOnPlayer.empty());
    EXPECT_TRUE(rig.stack->allBubbles.empty());
    EXPECT_FALSE(Active(game->waterSplashVfx));
    EXPECT_TRUE(Active(game->fishCatcher));
    EXPECT_FALSE(pile[0]) << "the hopping bubbles are gone once they landed";

    // Underwater, a second entry does nothing.
    TriggerUnderwater::Underwater();
    EXPECT_FALSE(Active(game->cmEnterSubAnim));
    EXPECT_TRUE(Active(game->underwaterCamera));
}

TEST_F(GameStateManagerTest, ReturnPutsTheSubmarineAwayAtOnceAndTheCharacterBackHalfASecondLater) {
    Frames(1);
    const glm::vec3 home = rig.player->transform.position();
    const glm::quat homeRotation = rig.player->transform.rotation();
    Carry(3);
    Dive();
    rig.inventory->Add(rig.Kind("late"));  // a catch underwater
    rig.main->MaxUI->SetActive(true);
    // Direction, magnitude and the turned look object are set to values other than at rest, so the
    // checks after the return can show that they were reset.
    mover->direction = {1, 0, 0};
    mover->magnitude = 1;
    mover->lookObject->transform.SetRotation(tide::QuatFromEuler({0, 90, 0}));
    const glm::vec3 start = controller->submarineLocation;
    driver.RunSeconds(4.1f);  // past the dive and its settling: the return detector is armed again

    const double r0 = AnnounceAtNextStep([] { TriggerOnRaft::OnRaft(); });
    EXPECT_TRUE(mover->movementActive);
    EXPECT_TRUE(subAnimator->GetBool("idling"));
    EXPECT_FALSE(subAnimator->GetBool("working"));
    EXPECT_FALSE(tilt->isActive);
    EXPECT_TRUE(Active(game->raftCamera));
    EXPECT_FALSE(Active(game->underwaterCamera));
    EXPECT_FALSE(Active(game->submarineDriver));
    EXPECT_FALSE(controller->enabled());
    EXPECT_EQ(controller->submarine->transform.position(), start) << "back at its starting pose";
    EXPECT_FALSE(Active(game->fishCatcher));
    EXPECT_TRUE(Active(game->waterSplashVfx));
    EXPECT_FALSE(Active(rig.main->MaxUI));
    EXPECT_TRUE(rig.ShownTails().empty());
    // Still counted as underwater until the character is back, and that is why the entry announced
    // next is dropped.
    EXPECT_TRUE(game->currentUnderwaterState);

    // During the half second nobody is on the raft: an entry announcement is dropped.
    TriggerUnderwater::Underwater();
    EXPECT_FALSE(Active(game->cmEnterSubAnim));

    double backAt = -1;
    // The limit of one second ends the loop even if the character stays away; backAt is then still
    // -1 and the next check fails.
    while (backAt < 0 && Now() < r0 + 1) {
        Frames(1);
        if (rig.player->activeSelf()) backAt = Now();
    }
    EXPECT_GE(backAt, r0 + 0.5 - 1e-6);
    EXPECT_LT(backAt, r0 + 0.5 + 1.0 / 60);
    EXPECT_FALSE(game->currentUnderwaterState);
    EXPECT_FALSE(Active(game->waterSplashVfx));
    EXPECT_LT(glm::distance(rig.player->transform.position(), home), 1e-4f);
    EXPECT_LT(tide::AngleBetween(rig.player->transform.rotation(), homeRotation), 0.01f);
    EXPECT_EQ(mover->direction, glm::vec3(0));
    EXPECT_EQ(mover->magnitude, 0);
    // glm takes w first, so this is the identity: the look object ends with no rotation in world
    // terms, although the character itself is turned by 30 degrees.
    EXPECT_LT(tide::AngleBetween(mover->lookObject->transform.rotation(), glm::quat(1, 0, 0, 0)), 0.01f);
    // Three kinds carried before the dive and one caught during it.
    EXPECT_EQ(rig.stack->allBubblesOnPlayer.size(), 4u) << "the catch is stacked on the back";
    EXPECT_EQ(rig.stack->onPlayerFishCount, 4);
}

TEST_F(GameStateManagerTest, TwoReturnsCloseTogetherResetTheCharacterAndRebuildThePileTwice) {
    Frames(1);
    const glm::vec3 home = rig.player->transform.position();
    Carry(1);
    Dive();
    const double r0 = AnnounceAtNextStep([] { TriggerOnRaft::OnRaft(); });
    while (Now() < r0 + 0.2 - 1e-6) Frames(1);
    // Comes while the first return is still waiting, and each keeps its own half second: the
    // character is back at about 0.5 seconds and reset again at about 0.7.
    TriggerOnRaft::OnRaft();
    while (!rig.player->activeSelf()) Frames(1);
    const tide::Ref<tide::SceneObject> firstPile = rig.stack->allBubblesOnPlayer.at(0);
    // Moved away between the two resets, so that only the second one can bring it home. The 0.25
    // seconds below reach at least 0.75, past the second reset at 0.717 at the latest.
    rig.player->transform.SetPosition(home + glm::vec3(3, 0, 0));
    driver.RunSeconds(0.25f);
    EXPECT_LT(glm::distance(rig.player->transform.position(), home), 1e-4f) << "put back by the second return";
    EXPECT_FALSE(firstPile) << "the pile was rebuilt again";
    EXPECT_EQ(rig.stack->allBubblesOnPlayer.size(), 1u);
}

TEST_F(GameStateManagerTest, TheOnboardingFishIsPaidOutOnTheFirstReturnOnly) {
    struct Case {
        bool caught;
        int stage;
        int stageAfter;
        bool flagAfter;
    };
    // Only a caught fish at stage 0 is paid out, which raises the stage and clears the flag. At
    // stage 1 the flag stays set and the stage stays the same.
    const Case cases[] = {{true, 0, 1, false}, {true, 1, 1, true}, {false, 0, 0, false}};
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "caught " << c.caught << ", stage " << c.stage);
        rig.onboarding->lvlOfUnlock = c.stage;
        rig.spawner->currentLayer = 1;
        // The cases share one scene, and the second leaves this flag set; without clearing it the
        // third would start with a caught fish.
        game->onBoardFishCaught = false;
        if (c.caught) game->UnlockLvl1();
        Dive();
        TriggerOnRaft::OnRaft();
        // Checked without running a frame, so the payout has to happen within the announcement
        // itself.
        EXPECT_EQ(rig.onboarding->lvlOfUnlock, c.stageAfter);
        EXPECT_EQ(game->onBoardFishCaught, c.flagAfter);
        EXPECT_EQ(rig.spawner->currentLayer, c.stageAfter > c.stage ? 0 : 1) << "the payout stocks layer 0";
        driver.RunSeconds(2.1f);  // the character back, the unlock sequence over
        TriggerOnRaft::OnRaft();  // a second return pays nothing more
        EXPECT_EQ(rig.onboarding->lvlOfUnlock, c.stageAfter);
        // Lets the half second of a return run out before the next case dives.
        driver.RunSeconds(0.6f);
    }
}

class ShortTailGameStateTest : public GameStateManagerTest {
protected:
    ShortTailGameStateTest() : GameStateManagerTest(2) {}
};

TEST_F(ShortTailGameStateTest, APileTallerThanTheTailsSendsTheRestToTheLastTail) {
    Frames(1);
    Carry(3);
    const std::vector<tide::Ref<tide::SceneObject>> pile = rig.stack->allBubblesOnPlayer;
    AnnounceAtNextStep([] { TriggerUnderwater::Underwater(); });
    ASSERT_NE(pile[2]->GetComponent<JumpToTarget>(), nullptr);
    // With two tails the bubble at index 2 has none of its own, so it goes to index 1, the last.
    EXPECT_EQ(pile[2]->GetComponent<JumpToTarget>()->target.get(), &rig.stack->tails[1]->sceneObject());
    driver.RunSeconds(1.7f);
    EXPECT_FALSE(pile[2]) << "nothing is left behind on the character";
    EXPECT_EQ(rig.fishParent->transform.childCount(), 0);
}

}  // namespace
}  // namespace raft::test
