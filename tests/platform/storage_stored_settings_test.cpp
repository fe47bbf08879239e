/*
 * Checks StoredSettings as a store of ints, floats and texts that lives in one JSON file, here on
 * a simulated disk. The constructor loads the file, setters and deletes change the values in
 * memory, and Flush or the end of the object's life writes them out. Tests therefore close one
 * object and open another on the same disk to see what was really saved. A file that cannot be
 * read is renamed out of the way before play goes on from defaults, and if that rename fails, the
 * file is left as it is and saving is refused.
 */
#include "platform/log/Log.h"
#include "platform/storage/SimFileSystem.h"
#include "platform/storage/StoredSettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <regex>

namespace tide {
namespace {

const std::string kFolder = "/data";
const std::string kFile = "/data/settings.json";

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(StoredSettings, EveryKindRoundTripsExactlyThroughTheFile) {
    const int ints[] = {0, -1, 7, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    // The hard cases for a text format: 0.1f has no exact binary value, FLT_TRUE_MIN is the
    // smallest subnormal, and JSON numbers cannot express NaN or the infinities.
    const float floats[] = {0.1f,    -0.0f,     1e-7f,       3.14159274f, FLT_MAX,  -FLT_MIN,
                            FLT_TRUE_MIN, 16777216.0f, NAN,         INFINITY,  -INFINITY};
    std::string allBytes;
    for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
    // The text with a zero byte needs its length given, 3 + 1 + 6 = 10, or it would end at "nul".
    // The last three are not valid UTF-8, which a JSON string must be, yet they have to come back
    // byte for byte.
    const std::string texts[] = {
        "",
        "{\"raft\": {\"level\": 3, \"name\": \"Tide \\\"One\\\"\"},\n\t\"fish\": [1, 2]}",  // a saved game
        std::string("nul\0inside", 10),
        "p\u00e9che \U0001F41F \u2028",
        "\xff\xfe not UTF-8",
        "\xed\xa0\x80 a lone surrogate",
        allBytes,
    };

    SimFileSystem sim;
    {
        StoredSettings s(kFolder, sim);
        for (std::size_t i = 0; i < std::size(ints); ++i) s.SetInt("int" + std::to_string(i), ints[i]);
        for (std::size_t i = 0; i < std::size(floats); ++i) s.SetFloat("float" + std::to_string(i), floats[i]);
        for (std::size_t i = 0; i < std::size(texts); ++i) s.SetString("text" + std::to_string(i), texts[i]);
        s.SetString("k\xc3\xa9y \"quoted\"\n", "odd key");
        // A key has one kind at a time, so the text set next must replace the int and not sit
        // beside it. Otherwise the file would hold the key in two sections.
        s.SetInt("changes kind", 5);
        s.SetString("changes kind", "now a text");
        ASSERT_TRUE(s.Flush());
    }
    // The file is the documented JSON object.
    const nlohmann::json doc = nlohmann::json::parse(*sim.File(kFile));
    EXPECT_EQ(doc["format"], 1);
    EXPECT_EQ(doc["ints"]["int3"], std::numeric_limits<int>::max());
    EXPECT_EQ(doc["texts"]["changes kind"], "now a text");
    EXPECT_FALSE(doc["ints"].contains("changes kind"));

    sim.SetFile(kFile + ".tmp", "a save cut short");  // must not disturb the next load
    LogCapture log;
    StoredSettings s(kFolder, sim);
    // The fallbacks 42 and "?" are not among the stored values, so a key that was lost fails the
    // comparison.
    for (std::size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(s.GetInt("int" + std::to_string(i), 42), ints[i]);
    for (std::size_t i = 0; i < std::size(floats); ++i)
        EXPECT_TRUE(SameBits(s.GetFloat("float" + std::to_string(i), 42), floats[i])) << floats[i];
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(s.GetString("text" + std::to_string(i), "?"), texts[i]);
    EXPECT_EQ(s.GetString("k\xc3\xa9y \"quoted\"\n"), "odd key");
    EXPECT_EQ(s.GetString("changes kind"), "now a text");
    EXPECT_TRUE(s.HasKey("int0"));
    EXPECT_FALSE(s.HasKey("missing"));
    EXPECT_EQ(s.GetInt("missing", 9), 9);
    // The leftover temporary file must not cause a message either.
    EXPECT_EQ(log.entries().size(), 0u);
    // Loading removes the leftover; nothing has been saved since it was planted.
    EXPECT_FALSE(sim.File(kFile + ".tmp"));
}

// A read of the wrong kind does not convert: the float 0.5 asked for as an int gives the caller's
// default, not 0.
TEST(StoredSettings, WrongKindGivesTheDefaultAndOneWarning) {
    SimFileSystem sim;
    StoredSettings s(kFolder, sim);
    s.SetInt("coins", 12);
    s.SetFloat("volume", 0.5f);
    s.SetString("name", "Ada");
    LogCapture log;
    EXPECT_EQ(s.GetString("coins", "none"), "none");
    EXPECT_EQ(s.GetInt("volume", -1), -1);
    EXPECT_EQ(s.GetFloat("name", 2.5f), 2.5f);
    EXPECT_EQ(s.GetInt("name", 3), 3);
    // One warning for each pair of key and asked kind: "name" is asked for as a float and as an
    // int, so it counts twice.
    EXPECT_EQ(log.Count(LogLevel::Warning), 4);
    EXPECT_EQ(log.Count(LogLevel::Warning, "'coins' holds an int, asked for as a text"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "'volume' holds a float, asked for as an int"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "'name' holds a text, asked for as a float"), 1);
    // Asked again every frame, it does not flood the log; the value itself is untouched.
    for (int i = 0; i < 10; ++i) s.GetInt("volume");
    EXPECT_EQ(log.Count(LogLevel::Warning), 4);
    EXPECT_EQ(s.GetFloat("volume"), 0.5f);
}

TEST(StoredSettings, DeletesAreSavedAndBadKeysRefused) {
    SimFileSystem sim;
    {
        StoredSettings s(kFolder, sim);
        s.SetInt("a", 1);
        s.SetInt("b", 2);
        s.SetString("c", "3");
        s.DeleteKey("b");
        // Deleting a key that does not exist is allowed and does nothing.
        s.DeleteKey("never set");
        LogCapture log;
        // Keys are stricter than values: a text may hold any bytes, but a key that is not UTF-8 is
        // refused with an error and not stored.
        s.SetInt("\xff", 1);
        EXPECT_EQ(log.Count(LogLevel::Error, "not valid UTF-8"), 1);
        EXPECT_FALSE(s.HasKey("\xff"));
        ASSERT_TRUE(s.Flush());
    }
    {
        StoredSettings s(kFolder, sim);
        EXPECT_TRUE(s.HasKey("a"));
        EXPECT_FALSE(s.HasKey("b"));
        // No Flush follows, so the load after this block also shows that the destructor saves
        // pending changes.
        s.DeleteAll();
        EXPECT_FALSE(s.HasKey("a"));
    }
    StoredSettings s(kFolder, sim);
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_FALSE(s.HasKey("c"));
}

// Returns whatever lies in the folder besides the settings file. A leftover temporary file would
// be listed too, so a count of 1 also rules that out.
std::vector<std::string> AsideNames(const SimFileSystem& sim) {
    std::vector<std::string> out;
    for (const std::string& name : sim.FileNames(kFolder))
        if (name != "settings.json") out.push_back(name);
    return out;
}

TEST(StoredSettings, UnreadableFileIsMovedAsideAndPlayStartsFromDefaults) {
    const std::string good = "{\"format\": 1, \"ints\": {\"a\": 5}, \"floats\": {}, \"texts\": {\"t\": \"x\"}}";
    struct Case {
        const char* what;
        std::string content;
        const char* reason;
    };
    // The column counts bytes from 1: in the "not UTF-8" text the bad byte is the 18th. The
    // truncated text is the first 33 of 66 bytes and still contains the whole of "a": 5, yet the
    // key must not load, because nothing is taken from a file that does not parse.
    const Case cases[] = {
        {"garbage", std::string("\x00\x9f\xff junk", 9), "line 1, column 1: a zero byte"},
        {"not UTF-8", "{\"texts\": {\"t\": \"\xff\"}}", "line 1, column 18"},
        {"truncated", good.substr(0, good.size() / 2), "syntax error"},
        {"empty", "", "line 1, column 1"},
        {"not an object", "[1, 2]", "expected an object at the top, found array"},
        {"newer format", "{\"format\": 2}", "\"format\" must be 1"},
        {"too deep", "{\"texts\": {\"t\": " + std::string(100000, '[') + "}}", "nested deeper than the limit"},
    };
    // Eight digits, a hyphen and six digits, with nothing after them: a name that is still free
    // gets no further suffix.
    const std::regex asideName(R"(settings\.json\.unreadable-\d{8}-\d{6})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimFileSystem sim;
        sim.SetFile(kFile, c.content);
        LogCapture log;
        StoredSettings s(kFolder, sim);
        EXPECT_FALSE(s.HasKey("a"));
        EXPECT_EQ(s.GetInt("a", -1), -1);

        const std::vector<std::string> aside = AsideNames(sim);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(std::regex_match(aside[0], asideName)) << aside[0];
        EXPECT_EQ(sim.File(kFolder + "/" + aside[0]), c.content);
        // Moved, not copied, so the next save starts with a free name.
        EXPECT_FALSE(sim.File(kFile));
        // With one error in all, the three counts below show that the same message names the file,
        // its new place and the reason.
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_EQ(log.Count(LogLevel::Error, kFile), 1);
        EXPECT_EQ(log.Count(LogLevel::Error, kFolder + "/" + aside[0]), 1);
        EXPECT_EQ(log.Count(LogLevel::Error, c.reason), 1) << log.Lines(LogLevel::Error)[0];

        // Play goes on and saves normally; the copy aside is never written again.
        s.SetInt("a", 1);
        ASSERT_TRUE(s.Flush());
        EXPECT_EQ(sim.File(kFolder + "/" + aside[0]), c.content);
        // A second object reads the file itself, so this does not merely see the value still held
        // by s.
        EXPECT_EQ(StoredSettings(kFolder, sim).GetInt("a"), 1);
    }
}

// Names carry the time only to the second, so two loads in quick succession would pick the same
// one. The second must not replace the first, which may be the player's only copy.
TEST(StoredSettings, SecondUnreadableFileInTheSameSecondGetsItsOwnName) {
    SimFileSystem sim;
    sim.SetFile(kFile, "first");
    { StoredSettings s(kFolder, sim); }
    sim.SetFile(kFile, "second");
    LogCapture log;
    { StoredSettings s(kFolder, sim); }
    const std::vector<std::string> aside = AsideNames(sim);
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents;
    for (const std::string& name : aside) contents.push_back(*sim.File(kFolder + "/" + name));
    // Sorted so that the check does not depend on which name is listed first.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

TEST(StoredSettings, FileThatCannotBeMovedAsideIsNeverOverwritten) {
    SimFileSystem sim;
    sim.SetFile(kFile, "not json");
    // Blocks the move aside. As saves also end in a rename, the checks below look for a temporary
    // file as well as for changed content.
    sim.FailAlways(SimOp::Rename, "Read-only file system");
    LogCapture log;
    {
        StoredSettings s(kFolder, sim);
        EXPECT_EQ(log.Count(LogLevel::Error, "could not be moved aside (rename"), 1);
        EXPECT_EQ(log.Count(LogLevel::Error, "Read-only file system"), 1);
        s.SetInt("a", 1);
        // Long enough for a scheduled save to fall due, so the timed path is tried as well as
        // Flush.
        s.Update(2.0);
        EXPECT_FALSE(s.Flush());
    }
    // Checked after the block, so the save attempt on destruction has had its chance to do harm
    // too.
    EXPECT_EQ(sim.File(kFile), "not json");
    EXPECT_EQ(sim.FileNames(kFolder), std::vector<std::string>{"settings.json"});
}

}  // namespace
}  // namespace tide
