// Sprites: pictures that scene files name, read from PNG files beside the scene at the load.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/reflect/SceneFile.h"
#include "platform/reflect/SceneLibrary.h"
#include "platform/ui/Sprite.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder of its own with a scenes and an icons subfolder. The process id in its
// name keeps test processes running side by side apart, and TearDown removes the folder before the
// next test builds it again.
class SpriteTest : public test::EngineTest {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tide_sprite_test_" + std::to_string(::getpid()));
        fs::create_directories(folder / "scenes");
        fs::create_directories(folder / "icons");
        // 3 x 2 pixels at four bytes each make the 24 bytes, all 90. WritePng reports success as
        // an empty string.
        ASSERT_EQ(WritePng((folder / "icons/Tuna_.png").string(), {3, 2, std::vector<std::uint8_t>(24, 90)}), "");
        std::ofstream(folder / "icons/notes.png") << "not a picture";
    }
    void TearDown() override { fs::remove_all(folder); }

    // A scene in folder/scenes whose one asset is a sprite of that file.
    SceneLoadResult LoadWith(const std::string& file) {
        const fs::path scenePath = folder / "scenes/icons.json";
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the load reads it. The file name goes into the JSON unescaped, so it must hold no
        // quotes or backslashes.
        std::ofstream(scenePath) << R"({"objects": [{"name": "Hud"}],
            "assets": {"icon_tuna": {"type": "Sprite", "file": ")" + file + R"("}}})";
        return SceneFile::Load(scenePath, scene());
    }

    fs::path folder;
};

TEST_F(SpriteTest, ASpriteReadsItsPictureRelativeToTheSceneFile) {
    const SceneLoadResult r = LoadWith("../icons/Tuna_.png");
    ASSERT_TRUE(r.ok()) << r.Report();
    const Sprite* sprite = Sprite::Find(scene(), "icon_tuna");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->image().width, 3);
    EXPECT_EQ(sprite->image().height, 2);
    // (2, 1) is the last pixel of a 3 x 2 picture.
    EXPECT_EQ(sprite->image().At(2, 1).r, 90);
    EXPECT_EQ(Sprite::Find(scene(), "nothing"), nullptr);
    EXPECT_EQ(Sprite::Find(scene(), ""), nullptr);
}

TEST_F(SpriteTest, APictureThatCannotBeReadRefusesTheWholeFileNamingTheAssetAndTheFile) {
    struct Case {
        const char* file;
        const char* says;
    } cases[] = {
        {"../icons/Cod_.png", "Cod_.png: No such file"},
        {"../icons/notes.png", "notes.png: not a PNG picture"},
        {"", "a sprite needs the PNG file it shows"},
    };
    for (const Case& c : cases) {
        const SceneLoadResult r = LoadWith(c.file);
        // An assert, because the checks below index errors[0] and must not run on an empty list.
        ASSERT_EQ(r.errors.size(), 1u) << c.file << ": " << r.Report();
        EXPECT_THAT(r.errors[0], testing::HasSubstr("icons.json: asset:icon_tuna Sprite: file: ")) << r.errors[0];
        EXPECT_THAT(r.errors[0], testing::HasSubstr(c.says)) << r.errors[0];
        EXPECT_EQ(scene().Find("/Hud"), nullptr) << "nothing of a refused file is kept";
    }
}

}  // namespace
}  // namespace tide
