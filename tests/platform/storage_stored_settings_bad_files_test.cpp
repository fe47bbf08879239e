// Settings files that are partly bad, or odd things in the file's place, on the real disk: what is kept,
// what takes its default, and what is set aside.
#include "platform/log/Log.h"
#include "platform/storage/PosixFileSystem.h"
#include "platform/storage/StoredSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tide {
namespace {

namespace fs = std::filesystem;

// What happens to the file as found: left alone, copied under an "original-" name while its good
// keys stay in use, or moved away whole under an "unreadable-" name.
enum class Aside { None, Copied, MovedWhole };

// One starting state of the folder and what loading it must give. An empty content means that no
// settings.json is written by the loop.
struct Row {
    const char* what;
    std::string content;                       // settings.json as found
    std::function<void(const std::string&)> plant;  // anything else put in the folder first
    std::map<std::string, int> keptInts;
    std::map<std::string, std::string> keptTexts;
    // Keys that must be absent after the load, so that a getter falls back to its default.
    std::vector<std::string> defaulted;
    Aside aside;
    // Null when no particular warning is expected.
    const char* warning;  // a fragment of the warning naming what was left out, if any
};

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Names in the folder that begin with the prefix, without their path. The order is whatever the
// directory gives, so callers use the count or look at each name.
std::vector<std::string> Prefixed(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) out.push_back(name);
    }
    return out;
}

// Gives each test an empty place on the real disk. SetUp only clears root; the tests create the
// folders they need below it.
class StoredSettingsBadFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folders.
        root = ::testing::TempDir() + "tmp/settings_bad_" + std::to_string(::getpid());
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }
    std::string root;
    PosixFileSystem disk;
};

// Each row is loaded twice. The first load must keep the good keys and set the original aside if
// needed, then save; the second must find a file with nothing left to complain about.
TEST_F(StoredSettingsBadFiles, GoodKeysAreKeptBadOnesDefaultedAndTheOriginalSetAsideOnce) {
    // The backslashes are really in this text, because it is pasted inside a JSON string. Parsing
    // removes them, so the expected save_data has plain quotes.
    const std::string save = R"({\"entities\":{\"main\":{\"data\":{\"money\":900}}}})";
    auto mkdir = [](const char* name) { return [name](const std::string& f) { fs::create_directories(f + "/" + name); }; };
    // For duplicates the first value wins: "coins" given as 7 and then 0 loads as 7, and an empty
    // second "texts" does not wipe the first. A key in both "ints" and "texts" keeps its int. A
    // bad value costs only its own key: with "big" at 5000000000, above the int maximum of
    // 2147483647, "coins" still loads.
    const Row rows[] = {
        {"a second, empty texts after the real one",
         R"({"format": 1, "ints": {"coins": 7}, "texts": {"save_data": ")" + save + R"("}, "texts": {}})", {},
         {{"coins", 7}}, {{"save_data", R"({"entities":{"main":{"data":{"money":900}}}})"}}, {}, Aside::Copied,
         "\"texts\" appears twice"},
        {"a key twice in one section", R"({"ints": {"coins": 7, "coins": 0}})", {}, {{"coins", 7}}, {}, {},
         Aside::Copied, "\"ints/coins\" appears twice"},
        {"one bad value the game never reads", R"({"ints": {"coins": 7}, "floats": {"vol": "NaN"}})", {},
         {{"coins", 7}}, {}, {"vol"}, Aside::Copied, "floats[\"vol\"]: expected a number"},
        {"values out of range or of the wrong type",
         R"({"ints": {"coins": 7, "big": 5000000000, "word": "5"}, "floats": {"f": 1e300}})", {}, {{"coins", 7}}, {},
         {"big", "word", "f"}, Aside::Copied, "5000000000 is outside the int range"},
        {"a key in two sections", R"({"ints": {"coins": 7}, "texts": {"coins": "x"}})", {}, {{"coins", 7}}, {}, {},
         Aside::Copied, "the key is also in \"ints\""},
        {"a section that is no object", R"({"ints": {"coins": 7}, "floats": [1]})", {}, {{"coins", 7}}, {}, {},
         Aside::Copied, "\"floats\" must be an object"},
        {"unknown members are kept as they are", R"({"ints": {"coins": 7}, "later": [1, {"a": null}]})", {},
         {{"coins", 7}}, {}, {}, Aside::None, nullptr},
        {"a FIFO in the file's place", "",
         [](const std::string& f) { ASSERT_EQ(::mkfifo((f + "/settings.json").c_str(), 0600), 0); }, {}, {},
         {"coins"}, Aside::MovedWhole, nullptr},
        {"an empty folder in the temporary file's place", R"({"ints": {"coins": 7}})", mkdir("settings.json.tmp"),
         {{"coins", 7}}, {}, {}, Aside::None, nullptr},
        {"a full folder in the temporary file's place", R"({"ints": {"coins": 7}})",
         mkdir("settings.json.tmp/inside"), {{"coins", 7}}, {}, {}, Aside::None, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The row's index in the array names its folder, so rows cannot see each other's files.
        const std::string folder = root + "/" + std::to_string(&row - rows);
        fs::create_directories(folder);
        const fs::path file = folder + "/settings.json";
        if (row.plant) row.plant(folder);
        // The FIFO row has no content and must skip this, since opening a FIFO for writing waits
        // for a reader. The temporary stream closes at the end of the statement, so the bytes are
        // in the file before the load.
        if (!row.content.empty()) std::ofstream(file, std::ios::binary) << row.content;
        {
            // Has to exist before the settings object, whose constructor does the loading and logs
            // the warnings.
            LogCapture log;
            StoredSettings s(folder, disk);  // a FIFO must not block this
            // No row keeps a -1, so a lost key cannot pass as a kept one.
            for (const auto& [key, value] : row.keptInts) EXPECT_EQ(s.GetInt(key, -1), value) << key;
            for (const auto& [key, value] : row.keptTexts) EXPECT_EQ(s.GetString(key), value) << key;
            for (const std::string& key : row.defaulted) EXPECT_FALSE(s.HasKey(key)) << key;
            if (row.warning) EXPECT_EQ(log.Count(LogLevel::Warning, row.warning), 1);
            // Only a file moved away whole is an error; a partly bad one gives warnings.
            const int errors = row.aside == Aside::MovedWhole ? 1 : 0;
            EXPECT_EQ(log.Count(LogLevel::Error), errors);
            if (row.aside == Aside::MovedWhole) EXPECT_EQ(log.Count(LogLevel::Error, "not a regular file"), 1);
            if (row.aside == Aside::Copied) EXPECT_EQ(log.Count(LogLevel::Warning, "the original is kept as"), 1);
            // Gives Flush a change to write, so that the FIFO row too ends with a regular
            // settings.json for the second load.
            s.SetInt("new", 1);
            ASSERT_TRUE(s.Flush());
        }
        EXPECT_EQ(Prefixed(folder, "settings.json.original-").size(), row.aside == Aside::Copied ? 1u : 0u);
        EXPECT_EQ(Prefixed(folder, "settings.json.unreadable-").size(), row.aside == Aside::MovedWhole ? 1u : 0u);
        // The copy must match the found file byte for byte, including the parts that were left out
        // on loading.
        for (const std::string& name : Prefixed(folder, "settings.json.original-"))
            EXPECT_EQ(Read(folder + "/" + name), row.content);

        // The rewritten file reads clean: nothing is set aside again, and unknown members survived.
        LogCapture again;
        StoredSettings s(folder, disk);
        EXPECT_EQ(again.Count(LogLevel::Warning) + again.Count(LogLevel::Error), 0);
        EXPECT_EQ(s.GetInt("new"), 1);
        for (const auto& [key, value] : row.keptInts) EXPECT_EQ(s.GetInt(key, -1), value) << key;
        const nlohmann::json written = nlohmann::json::parse(Read(file));
        // Only the row with unknown members has "later" in its content, so this also checks that
        // the other rows do not gain it.
        EXPECT_EQ(written.contains("later"), row.content.find("later") != std::string::npos);
        if (written.contains("later")) EXPECT_EQ(written["later"], nlohmann::json::parse(R"([1, {"a": null}])"));
    }
}

// Starts three times from identical bad bytes. The good key loads each time, but the second and
// third starts must not add another copy, or a disk that keeps losing the rewrite would fill up
// with them.
TEST_F(StoredSettingsBadFiles, TheSameOriginalIsSetAsideOnceWhateverTheStarts) {
    const std::string folder = root + "/once";
    fs::create_directories(folder);
    const std::string bad = R"({"ints": {"coins": 7}, "floats": {"vol": "NaN"}})";
    for (int start = 0; start < 3; ++start) {
        // The same bad file each time, as when the rewrite never reached the disk.
        std::ofstream(folder + "/settings.json", std::ios::binary) << bad;
        StoredSettings s(folder, disk);
        EXPECT_EQ(s.GetInt("coins"), 7);
    }
    EXPECT_EQ(Prefixed(folder, "settings.json.original-").size(), 1u);
}

}  // namespace
}  // namespace tide
