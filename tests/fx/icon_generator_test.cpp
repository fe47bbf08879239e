// The icon tool on a small row: a camera, an item whose child names it, and an item without a child.
// A stand-in renderer fills the picture, so the test needs no GL (the capture command's own test in
// tests/CMakeLists.txt draws real icons).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "../support/EngineFixture.h"
#include "fx/IconGenerator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/PosixFileSystem.h"
#include "platform/storage/SettingsSystem.h"

namespace raft::test {
namespace {

namespace fs = std::filesystem;

// Paints every picture one colour and counts the pictures asked for.
struct PaintRenderer : tide::CameraRenderer {
    int renders = 0;
    bool RenderInto(const tide::Camera&, tide::RenderTexture& t) override {
        ++renders;
        std::vector<std::uint8_t> px(static_cast<std::size_t>(t.width() * t.height()) * 4);
        for (std::size_t i = 0; i < px.size(); i += 4) px[i] = 200, px[i + 3] = 255;
        t.SetPixels({t.width(), t.height(), std::move(px)});
        return true;
    }
};

class IconGeneratorTest : public tide::test::EngineTest {
protected:
    void SetUp() override {
        folder = (fs::temp_directory_path() / ("raft_icons_" + std::to_string(::getpid()))).string();
        settings = std::make_unique<tide::StoredSettings>(folder, disk);
        system = std::make_unique<tide::SettingsSystem>(engine, *settings);
        engine.System<tide::RenderSystem>().SetCameraRenderer(&painter);
        tide::SceneObject& cam = Make("IconCamera");
        cam.transform.SetPosition({-10, 0, 0});  // nothing ahead yet
        cam.AddComponent<tide::Camera>();
        tool = &cam.AddComponent<IconGenerator>();
        tool->projectPath = "/";
        Item("Tuna", 0, true);
        Item("Blank", 5, false);
        Frames(2);
    }
    void TearDown() override {
        system.reset();
        settings.reset();
        fs::remove_all(folder);
    }
    void Item(const char* name, float x, bool named) {
        tide::SceneObject& item = Make(std::string(name) + "Stand");
        item.transform.SetPosition({x, 0, 6});
        item.AddComponent<tide::BoxCollider>();
        if (named) Make(name, &item);
    }
    // Moves the camera in front of the item at x and lets a physics step see it.
    void LookAt(float x) {
        tool->transform().SetPosition({x, 0, 0});
        Frames(2);
    }
    void Request() {
        tool->takeImage = true;
        Frames(1);
    }

    tide::PosixFileSystem disk;
    std::string folder;
    std::unique_ptr<tide::StoredSettings> settings;
    std::unique_ptr<tide::SettingsSystem> system;
    PaintRenderer painter;
    IconGenerator* tool = nullptr;
};

TEST_F(IconGeneratorTest, TheFileIsTheDataFolderProjectPathAndItemNameJoinedPlainly) {
    tool->projectPath = "/Icons/";
    Request();
    EXPECT_TRUE(fs::exists(folder + "/Icons/_.png")) << "before any hit the name is empty";
    EXPECT_FALSE(tool->takeImage);

    LookAt(0);
    EXPECT_EQ(tool->gotIconName, "Tuna");
    Request();
    tide::RgbaImage icon;
    ASSERT_EQ(tide::ReadPng(folder + "/Icons/Tuna_.png", icon), "");
    EXPECT_EQ(icon.width, 256);
    EXPECT_EQ(icon.height, 256);
    EXPECT_EQ(icon.At(128, 128).r, 200);
    EXPECT_EQ(icon.At(128, 128).a, 255);
    EXPECT_EQ(tool->cameraObject.get(), tool->GetComponent<tide::Camera>()) << "its own camera, kept";

    tool->projectPath = "Icons";  // no slashes: the pieces are glued
    Request();
    EXPECT_TRUE(fs::exists(folder + "IconsTuna_.png"));
    fs::remove(folder + "IconsTuna_.png");
}

TEST_F(IconGeneratorTest, TwoRequestsInOneFrameMakeOneCapture) {
    LookAt(0);
    tool->takeImage = true;
    tool->takeImage = true;
    Frames(1);
    Frames(1);
    EXPECT_EQ(painter.renders, 1);
}

TEST_F(IconGeneratorTest, AnItemWithoutAChildKeepsTheLastNameWithOneWarningNamingIt) {
    LookAt(0);
    LookAt(5);
    Frames(10);
    EXPECT_EQ(tool->gotIconName, "Tuna");
    EXPECT_EQ(log.Count(tide::LogLevel::Warning, "/BlankStand in front of the camera has no child"), 1);
}

TEST_F(IconGeneratorTest, WithoutARendererNothingIsWrittenAndTheRunIsTold) {
    engine.System<tide::RenderSystem>().SetCameraRenderer(nullptr);
    LookAt(0);
    Request();
    EXPECT_FALSE(fs::exists(folder + "/Tuna_.png"));
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "nothing renders in this run"), 1);
}

}  // namespace
}  // namespace raft::test
