/*
 * Puts SoundPlayer components on scene objects and checks when they start a sound, at what pitch,
 * and when it ends. The fixture fills a bank with one synthesized sound, connects it and a
 * recording output to an Audio, and makes that Audio the current one before any component goes
 * live. Tests then switch objects on and off, move them or run frames, and read from the recorder
 * what was started. The loop test places a real Mixer behind a second recorder, because an ending
 * shows in the live voices.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Mixer.h"
#include "platform/services/SoundPlayer.h"
#include "platform/services/Synth.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

class SoundPlayerTest : public test::EngineTest {
protected:
    // The Audio is given pointers to the bank and the recorder. Members are destroyed in reverse
    // order, so declaring those two first makes them outlive it.
    SoundBank bank;
    SoundLog recorder;
    Audio audio;
    HeadlessDriver steps{engine, 50};  // one physics step a frame

    void SetUp() override {
        bank.Add("pop", Synthesize({}));
        audio.SetBank(&bank);
        audio.SetOutput(&recorder);
        Audio::SetCurrent(&audio);
    }
    // Set up while inactive, as a scene file's fields are in place before the component goes live.
    SoundPlayer& Player(SceneObject& o, SoundEvent on, bool looped = false) {
        o.SetActive(false);
        auto& p = o.AddComponent<SoundPlayer>();
        p.sound = "pop";
        p.playOn = on;
        p.loop = looped;
        // Going active is what sets off SoundEvent::Enable, so a player with that event has
        // already played once when this returns, with no frame run.
        o.SetActive(true);
        return p;
    }
};

TEST_F(SoundPlayerTest, PlaysOnEachEnableAndOnlyWhenCalledOtherwise) {
    SceneObject& label = Make("Full");
    Player(label, SoundEvent::Enable);
    SoundPlayer& quiet = Player(Make("Button"), SoundEvent::Call);
    EXPECT_EQ(recorder.Count("pop"), 1);
    label.SetActive(false);
    label.SetActive(true);
    Frames(2);
    EXPECT_EQ(recorder.Count("pop"), 2);
    quiet.Play();
    EXPECT_EQ(recorder.Count("pop"), 3);
}

TEST_F(SoundPlayerTest, ADelayedSoundWaitsAndIsDroppedWhenItsObjectGoesFirst) {
    SceneObject& camera = Make("ShopView");
    camera.SetActive(false);
    SoundPlayer& p = camera.AddComponent<SoundPlayer>();
    p.sound = "pop";
    p.playOn = SoundEvent::Enable;
    p.delay = 0.5f;
    camera.SetActive(true);
    // At 60 frames a second the delay of 0.5 s is 30 frames. After 29 it must still be silent, and
    // after 31 it must have played, which leaves one frame of slack on each side.
    Frames(29);
    EXPECT_EQ(recorder.Count("pop"), 0);
    Frames(2);
    EXPECT_EQ(recorder.Count("pop"), 1);
    camera.SetActive(false);
    camera.SetActive(true);
    Frames(10);
    camera.SetActive(false);
    // The second wait was cut off after 10 of its 30 frames. Sixty more would be ample for a delay
    // that had survived, so the count staying at 1 shows it was dropped.
    Frames(60);
    EXPECT_EQ(recorder.Count("pop"), 1);
}

TEST_F(SoundPlayerTest, ATriggerPlaysForTheNamedColliderOnly) {
    SceneObject& player = Make("Player");
    auto& box = player.AddComponent<BoxCollider>();
    box.isTrigger = true;
    Player(player, SoundEvent::TriggerEnter).triggerName = "Sea";
    for (const char* name : {"Rock", "Sea"}) {
        SceneObject& o = Make(name);
        // The spheres start five units below the player, so the first frames run without contact
        // and moving them up counts as an enter.
        o.transform.SetPosition({0, -5, 0});
        o.AddComponent<SphereCollider>().radius = 0.5f;
    }
    steps.RunFrames(2);
    EXPECT_EQ(recorder.Count("pop"), 0);
    // Both spheres go to the same place, so only the name can decide which of them makes the
    // sound.
    scene().Find("/Rock")->transform.SetPosition({0, 0, 0});
    scene().Find("/Sea")->transform.SetPosition({0, 0, 0});
    steps.RunFrames(3);
    EXPECT_EQ(recorder.Count("pop"), 1);
}

TEST_F(SoundPlayerTest, PitchClimbsThroughQuickPlaysAndSettlesAfterAQuietGap) {
    SoundPlayer& coin = Player(Make("Coins"), SoundEvent::Call);
    coin.pitchStep = 2;
    coin.maxSteps = 2;
    for (int i = 0; i < 4; ++i) {
        coin.Play();
        Frames(6);  // 0.1 s apart
    }
    Frames(60);
    coin.Play();
    coin.PlayStep(1);
    ASSERT_EQ(recorder.started().size(), 6u);
    const float semitone = std::exp2(1.0f / 12);
    // Each step is two semitones, so step n has pitch 2^(2n/12): 1, then about 1.122, then about
    // 1.260. The fourth quick play stays at step 2 because of maxSteps. The quiet second brings
    // the fifth back to 1, and PlayStep(1) asks for step 1 directly.
    const float expected[] = {1, semitone * semitone, std::pow(semitone, 4.0f), std::pow(semitone, 4.0f), 1,
                              semitone * semitone};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(recorder.started()[i].options.pitch, expected[i], 1e-5f) << i;
}

TEST_F(SoundPlayerTest, ALoopEndsWhenItsObjectGoes) {
    Mixer mixer;
    MixerOutput out(mixer);
    SoundLog logged(&out);
    audio.SetOutput(&logged);
    SceneObject& drill = Make("Drill");
    Player(drill, SoundEvent::Enable, true);
    float buffer[64];
    mixer.Mix(buffer, 32, 2);
    EXPECT_EQ(mixer.liveVoices(), 1);
    drill.SetActive(false);
    mixer.Mix(buffer, 32, 2);
    // A loop does not run out by itself, so reaching zero here means that switching the object off
    // stopped it.
    EXPECT_EQ(mixer.liveVoices(), 0);
}

}  // namespace
}  // namespace tide
