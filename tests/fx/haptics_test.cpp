/*
 * Follows a knock from a physics contact to the vibration device. The tests move a body onto
 * tagged blocks; its VibrateOnCollision2D looks the tag up in its entries, sets the strength on
 * the HapticsController and has it vibrate, and the controller plays an emphasis on the current
 * device if there is one that can and the setting allows it. Between knocks stand a lock, taken
 * when a contact begins, and a pause that counts from the contact's end. Build has to come before
 * Touch or Away, which use the objects it makes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fx/HapticsController.h"
#include "fx/VibrateOnCollision2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Haptics.h"
#include "platform/storage/SettingsSystem.h"
#include "platform/storage/SimFileSystem.h"
#include "platform/storage/StoredSettings.h"
#include "support/EngineFixture.h"

namespace raft::test {
namespace {

using Feedbacks = HapticsController::Feedbacks;

// A device that can vibrate, keeping each knock.
class Device final : public tide::Haptics {
public:
    bool canVibrate = true;
    std::vector<std::pair<float, float>> knocks;  // amplitude, frequency
    bool supported() const override { return canVibrate; }
    void Pulse(float, float) override { ADD_FAILURE() << "the controller plays emphasis pulses"; }
    void Emphasis(float amplitude, float frequency) override { knocks.emplace_back(amplitude, frequency); }
};

// A submarine-like body with the vibrating component, and static blocks to knock against, far apart.
class HapticsTest : public tide::test::EngineTest {
protected:
    Device device;
    tide::SimFileSystem disk;
    // Members are built in the order they are declared: the settings need the disk, and the
    // settings system needs the settings.
    tide::StoredSettings settings{"/data", disk};
    tide::SettingsSystem settingsSystem{engine, settings};
    tide::HeadlessDriver steps{engine, 50};  // one physics step a frame
    HapticsController* controller = nullptr;
    VibrateOnCollision2D* vibrate = nullptr;
    tide::SceneObject* sub = nullptr;

    void SetUp() override { tide::Haptics::SetCurrent(&device); }
    // The device is a member of the fixture, so the current pointer is cleared before the device
    // is destroyed.
    void TearDown() override { tide::Haptics::SetCurrent(nullptr); }

    void Build(std::vector<VibrateOnCollision2D::TagsAndFeedback> entries) {
        controller = &Make("Haptics").AddComponent<HapticsController>();
        sub = &Make("Sub");
        auto& body = sub->AddComponent<tide::Rigidbody2D>();
        // Without this the sub would fall between steps, and a long wait in contact would not stay
        // one contact.
        body.gravityScale = 0;
        sub->AddComponent<tide::CircleCollider2D>().radius = 0.5f;
        vibrate = &sub->AddComponent<VibrateOnCollision2D>();
        vibrate->tagsAndFeedback = std::move(entries);
        int i = 0;
        // The blocks stand at x = 10, 20 and 30. Name and tag are the same word: Touch finds a
        // block by name, the component matches it by tag.
        for (const char* tag : {"Rock", "Dock", "Fish"}) {
            auto& block = Make(tag);
            block.tag = tag;
            block.transform.SetPosition({10.0f * ++i, 0, 0});
            block.AddComponent<tide::BoxCollider2D>().size = {1, 1};
        }
        Away();
    }
    // Puts the sub on a block for one step (the contact begins), or far from all (it ends).
    void Touch(const char* name) {
        // The circle's radius and half the block's width are 0.5 each, so they meet at a distance
        // of 1. At 0.9 they overlap by 0.1: for the block at 10 the sub sits at 9.1 and reaches
        // 9.6, past the block's edge at 9.5.
        sub->transform.SetPosition(scene().Find(std::string("/") + name)->transform.position() + glm::vec3(-0.9f, 0, 0));
        steps.RunFrames(1);
    }
    void Away() {
        sub->transform.SetPosition({-20, 0, 0});
        steps.RunFrames(1);
    }
    void Wait(float seconds) { steps.RunSeconds(seconds); }
};

TEST_F(HapticsTest, TheStrengthsAndAnythingElseAtFull) {
    Build({});
    // The last value lies outside the three named strengths and plays at full. Vibrate is called
    // directly here, so the lock between contacts plays no part and no waits are needed.
    for (auto [feedback, amplitude] : {std::pair{Feedbacks::minimal, 0.25f}, {Feedbacks::medium, 0.5f},
                                       {Feedbacks::maximal, 1.0f}, {static_cast<Feedbacks>(7), 1.0f}}) {
        controller->feedback = feedback;
        controller->Vibrate();
        ASSERT_FALSE(device.knocks.empty());
        EXPECT_EQ(device.knocks.back(), std::pair(amplitude, 0.0f)) << static_cast<int>(feedback);
    }
}

TEST_F(HapticsTest, AContactVibratesOnceAndThePauseCountsFromItsEnd) {
    Build({{"Rock", Feedbacks::maximal}});
    Touch("Rock");
    ASSERT_EQ(device.knocks.size(), 1u);
    EXPECT_EQ(device.knocks[0].first, 1.0f);
    EXPECT_EQ(log.Count(tide::LogLevel::Info, "Vibrate"), 1);
    Wait(2);  // still touching: no second pulse, and the pause has not begun
    Away();
    Wait(0.5f);
    Touch("Rock");
    EXPECT_EQ(device.knocks.size(), 1u) << "half a second after the end is too soon";
    Away();  // this end does not restart the running pause
    // The next touch comes about 1.1 s after the first end but less than 0.6 s after the second.
    // It vibrates because the pause still counts from the first.
    Wait(0.55f);
    Touch("Rock");
    EXPECT_EQ(device.knocks.size(), 2u);
}

TEST_F(HapticsTest, AnUnlistedTagVibratesNothingButStillLocks) {
    Build({{"Rock", Feedbacks::maximal}});
    Touch("Fish");
    Away();
    EXPECT_TRUE(device.knocks.empty());
    // The lock is taken by the contact itself, whether or not an entry matched its tag.
    EXPECT_TRUE(vibrate->stoppedCollision);
    Touch("Rock");
    EXPECT_TRUE(device.knocks.empty()) << "locked by the fish";
    Away();
    Wait(1.1f);
    Touch("Rock");
    EXPECT_EQ(device.knocks.size(), 1u);
}

TEST_F(HapticsTest, EveryMatchingEntryFiresAndTheLastStrengthStays) {
    // The entries fire in list order, passing over the Rock between them: 1.0, then 0.25. Each
    // writes its strength to the controller, so the last one to match is what remains.
    Build({{"Dock", Feedbacks::maximal}, {"Rock", Feedbacks::medium}, {"Dock", Feedbacks::minimal}});
    Touch("Dock");
    ASSERT_EQ(device.knocks.size(), 2u);
    EXPECT_EQ(device.knocks[0].first, 1.0f);
    EXPECT_EQ(device.knocks[1].first, 0.25f);
    EXPECT_EQ(controller->feedback, Feedbacks::minimal);
}

TEST_F(HapticsTest, NoDeviceOrTheSettingOffPlaysNothingAndTheLockStillWorks) {
    for (bool noDevice : {true, false}) {
        SCOPED_TRACE(noDevice ? "no device" : "setting off");
        // Each round switches off one cause and leaves the other on, so the silence has a single
        // reason.
        device.canVibrate = !noDevice;
        settings.SetInt(HapticsController::kSettingKey, noDevice ? 1 : 0);
        // A second controller removes itself, so the one from the round before has to go before
        // Build makes another.
        for (auto* o : scene().FindAll<HapticsController>()) tide::Destroy(o->sceneObject());
        for (auto* o : scene().FindAll<VibrateOnCollision2D>()) tide::Destroy(o->sceneObject());
        Build({{"Rock", Feedbacks::maximal}});
        Touch("Rock");
        // This flag follows the device alone: in the second round it is true although the setting
        // is off.
        EXPECT_EQ(controller->hapticsSupported, !noDevice);
        EXPECT_TRUE(device.knocks.empty());
        EXPECT_TRUE(vibrate->stoppedCollision);
        Away();
        Wait(1.1f);
        EXPECT_FALSE(vibrate->stoppedCollision);
    }
    settings.SetInt(HapticsController::kSettingKey, 1);
    // The controller is still the one built with the setting off, so the setting is not fixed when
    // the controller is made.
    controller->Vibrate();
    EXPECT_EQ(device.knocks.size(), 1u) << "back on at once";
}

TEST_F(HapticsTest, ASecondControllerRemovesItself) {
    Build({});
    auto& second = Make("Second").AddComponent<HapticsController>();
    steps.RunFrames(1);
    EXPECT_EQ(HapticsController::Instance.get(), controller);
    // Looked up afresh, because the reference to the second component is no longer valid once it
    // is removed. Its object stays in the scene.
    EXPECT_EQ(scene().Find("/Second")->GetComponent<HapticsController>(), nullptr);
    (void)second;
}

}  // namespace
}  // namespace raft::test
