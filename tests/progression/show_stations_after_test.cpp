/*
 * Checks that ShowStationsAfter activates its three inactive objects together once inTime has
 * passed, counted from the component's first frame.
 */
#include <gtest/gtest.h>

#include "progression/ShowStationsAfter.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

using ShowStationsAfterTest = tide::test::EngineTest;

TEST_F(ShowStationsAfterTest, TheStationsAppearTheirTimeAfterTheStart) {
    tide::SceneObject* stations[3];
    const char* names[] = {"Upgrade", "Sell", "Aquarium"};
    for (int i = 0; i < 3; ++i) {
        stations[i] = &Make(names[i]);
        stations[i]->SetActive(false);
    }
    auto& show = Make("Stations").AddComponent<ShowStationsAfter>();
    show.upg = stations[0];
    show.sell = stations[1];
    show.aquarium = stations[2];
    show.inTime = 0.5f;
    driver.RunSeconds(0.5f);
    EXPECT_FALSE(stations[0]->activeSelf()) << "the call is scheduled on the first frame, not at load";
    // The countdown begins on the first frame, so half a second of frames ends just short of
    // inTime and one more completes it.
    Frames(1);
    for (auto* s : stations) EXPECT_TRUE(s->activeSelf()) << s->name;
}

}  // namespace
}  // namespace raft
