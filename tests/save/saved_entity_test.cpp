/*
 * Drives the save manager through whole game runs on a simulated disk. Keepers mark changes dirty,
 * frames run until a periodic check has saved the document, and the test compares the stored text
 * or starts another run on the same disk to read it back. Other tests put damaged or unusual texts
 * into the store before the scene is built and check what is loaded, logged and kept aside. The
 * first load happens on the first frame, so settings that affect it are made before that frame.
 * Stored texts are compared exactly, which also pins the order of records and members.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "save/SaveData.h"
#include "save_fixture.h"

namespace raft::test {
namespace {

TEST(SavedEntityTest, FirstSaveWritesOneRecordPerEntityAndARestartReadsThemBack) {
    tide::SimFileSystem disk;
    {
        // The scope ends the first run, so the second can get the values only from the disk.
        GameRun run(disk);
        auto keepers = run.Build({"player", "raft"});
        run.driver.RunFrames(1);
        keepers[0]->Set(250);
        keepers[1]->Set(3);
        run.SettleSaves();
        EXPECT_EQ(run.Stored(), R"({"entities":{"player":{"data":{"value":250}},"raft":{"data":{"value":3}}}})");
    }
    GameRun again(disk);
    auto keepers = again.Build({"player", "raft"});
    again.driver.RunFrames(1);
    EXPECT_EQ(keepers[0]->value, 250) << "a 64-bit integer from the document narrows to the listener's int";
    EXPECT_EQ(keepers[1]->value, 3);
}

// Records found in one document are remembered between saves; a reload replaces the document, and
// later saves find their records in the new one.
TEST(SavedEntityTest, SavesAfterAReloadWriteTheReloadedDocument) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    auto keepers = run.Build({"player", "raft"});
    run.driver.RunFrames(1);
    keepers[0]->Set(1);
    run.SettleSaves();
    // The replacement has no player and holds raft as 5. LoadData hands the new values to the
    // listeners within the call, so the check after it needs no frame.
    run.settings->SetString("save_data", R"({"entities":{"raft":{"data":{"value":5}}}})");
    SaveManager::SaveImplementation::Instance->LoadData();
    EXPECT_EQ(keepers[1]->value, 5);
    keepers[0]->Set(2);
    keepers[1]->Set(6);
    run.SettleSaves();
    // The raft record comes first because the reloaded document already had it; the player's is
    // created by this save and goes to the end. A write into a record remembered from the old
    // document would be missing here.
    EXPECT_EQ(run.Stored(), R"({"entities":{"raft":{"data":{"value":6}},"player":{"data":{"value":2}}}})");
}

TEST(SavedEntityTest, AChangeJustBeforeQuitIsWrittenOnQuit) {
    tide::SimFileSystem disk;
    {
        GameRun run(disk);
        auto keepers = run.Build({"player"});
        run.driver.RunFrames(1);
        keepers[0]->Set(41);
        // Three frames end well before the next periodic check, for which the fixture runs 130, so
        // the write has to come from Quit.
        run.driver.RunFrames(3);
        run.engine.Quit();
    }
    GameRun again(disk);
    auto keepers = again.Build({"player"});
    again.driver.RunFrames(1);
    EXPECT_EQ(keepers[0]->value, 41);
}

TEST(SavedEntityTest, SharedIdsLateListenersOrphansAndIgnoredEntities) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    // No entity claims the record "gone"; it has to pass through the load and the later save
    // untouched.
    run.settings->SetString("save_data", R"({"entities":{"gone":{"data":{"x":1}},"player":{"data":{"value":9}}}})");
    auto keepers = run.Build({"player", "player", "skip"});
    run.engine.scene().Find("Holder2")->GetComponent<SaveManager::SavedEntityImplementation>()->ignore = true;
    run.driver.RunFrames(1);
    EXPECT_EQ(keepers[0]->value, 9);
    EXPECT_EQ(keepers[1]->value, 9) << "two entities with one id share one record";

    // A listener that arrives after the load reads at once, and so do the others of its entity.
    keepers[0]->value = -1;
    auto& late = run.engine.scene().CreateObject("Late", run.engine.scene().Find("Holder0")).AddComponent<Keeper>();
    EXPECT_EQ(late.value, 9);
    EXPECT_EQ(keepers[0]->value, 9);

    keepers[2]->Set(77);  // ignored entity: never written
    // The other entity with this id still holds 9 in memory, yet the shared record must end as 10,
    // the value of the one marked dirty.
    keepers[1]->Set(10);
    run.SettleSaves();
    EXPECT_EQ(run.Stored(), R"({"entities":{"gone":{"data":{"x":1}},"player":{"data":{"value":10}}}})");
}

// An entity renamed while the game runs: its listeners write the record of the new id, and the old one
// keeps what was last saved under it.
TEST(SavedEntityTest, AnEntityWhoseIdChangedWritesItsNewRecord) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    auto keepers = run.Build({"player"});
    run.driver.RunFrames(1);
    keepers[0]->Set(5);
    run.SettleSaves();
    ASSERT_EQ(run.Stored(), R"({"entities":{"player":{"data":{"value":5}}}})");
    // The entity has already saved under "player", so the next save must notice the new id.
    // Writing through the record used before would put 7 under "player" and create no "hero".
    run.engine.scene().Find("Holder0")->GetComponent<SaveManager::SavedEntityImplementation>()->id = "hero";
    keepers[0]->Set(7);
    run.SettleSaves();
    EXPECT_EQ(run.Stored(), R"({"entities":{"player":{"data":{"value":5}},"hero":{"data":{"value":7}}}})");
}

// An entity ignored from a reload on holds no record of the document the reload threw away: a listener
// that arrives later finds nothing to read.
TEST(SavedEntityTest, AnEntityIgnoredAtAReloadForgetsTheOldDocument) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    run.settings->SetString("save_data", R"({"entities":{"player":{"data":{"value":9}}}})");
    auto keepers = run.Build({"player"});
    run.driver.RunFrames(1);
    ASSERT_EQ(keepers[0]->value, 9);
    run.engine.scene().Find("Holder0")->GetComponent<SaveManager::SavedEntityImplementation>()->ignore = true;
    SaveManager::SaveImplementation::Instance->LoadData();
    auto& late = run.engine.scene().CreateObject("Late", run.engine.scene().Find("Holder0")).AddComponent<Keeper>();
    // A fresh Keeper holds 0, while a record still held from the discarded document would have
    // given it 9.
    EXPECT_EQ(late.value, 0);
}

TEST(SavedEntityTest, ASaveAskedForDuringAFlightWaitsForTheNextCheck) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    auto keepers = run.Build({"player"});
    run.driver.RunFrames(1);
    auto& manager = *SaveManager::SaveImplementation::Instance;
    keepers[0]->Set(1);
    run.driver.RunFrames(1);  // the periodic check at the first frame already passed
    run.SettleSaves(125);
    ASSERT_EQ(run.Stored(), R"({"entities":{"player":{"data":{"value":1}}}})");
    // No worker task stands behind this flag, so it stays set until the test clears it. The 130
    // frames below take in a periodic check, which must pass without saving the 2.
    manager.saving = true;  // as if a flight were under way
    keepers[0]->Set(2);
    run.driver.RunFrames(130);
    EXPECT_EQ(run.Stored(), R"({"entities":{"player":{"data":{"value":1}}}})");
    // Nothing calls Set again after this, so the 2 is written only if the dirty mark outlived the
    // check that was skipped.
    manager.saving = false;
    run.SettleSaves();
    EXPECT_EQ(run.Stored(), R"({"entities":{"player":{"data":{"value":2}}}})");
}

// Holds the save worker until shortly after ReleaseSoon, so a save stays in flight while the main
// thread goes on.
struct HeldWorker {
    std::promise<void> release;
    std::thread releaser;
    // Construct it before the save starts, so that this blocking task is queued ahead of the
    // save's work. share() makes the captured future copyable, and with it the lambda; a plain
    // std::future would make the lambda move-only.
    explicit HeldWorker(SaveManager::TaskController& queue) {
        queue.RunOnBackground([f = release.get_future().share()] { f.wait(); });
    }
    // The release comes from a second thread because the caller goes on to block the main thread
    // until the worker is done, and could not release it itself. Call it once at most: assigning
    // to a thread that is still joinable terminates the program.
    void ReleaseSoon() {
        releaser = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release.set_value();
        });
    }
    // If ReleaseSoon was never called, the worker's task would wait for ever, so the promise is
    // set here. Otherwise the releaser thread sets it, and a second set_value would throw; joining
    // also keeps the promise alive until that thread has finished with it.
    ~HeldWorker() {
        if (!releaser.joinable()) release.set_value();
        if (releaser.joinable()) releaser.join();
    }
};

TEST(SavedEntityTest, LoadAndRefreshWaitForASaveInFlight) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    auto keepers = run.Build({"player"});
    run.driver.RunFrames(1);
    auto& manager = *SaveManager::SaveImplementation::Instance;
    keepers[0]->Set(1);
    run.SettleSaves();
    ASSERT_EQ(run.Stored(), R"({"entities":{"player":{"data":{"value":1}}}})");

    // A reload while the worker still has to write the document out.
    {
        HeldWorker held(*manager.taskController);
        keepers[0]->value = 2;
        // Passing true starts the save within the call, as the assertion below confirms.
        // Keeper::Set passes false and leaves the save to the periodic check.
        Framework::SetDirty(keepers[0], true);
        ASSERT_TRUE(manager.saving);
        held.ReleaseSoon();
        manager.LoadData();  // waits for the worker before replacing the document
    }
    EXPECT_FALSE(manager.saving) << "the flight's save is dropped: the reload supersedes it";
    EXPECT_EQ(keepers[0]->value, 1);
    // These frames give any leftover result of the dropped flight time to reach the store; the
    // text must still hold 1 and not 2.
    run.SettleSaves();
    EXPECT_EQ(run.Stored(), R"({"entities":{"player":{"data":{"value":1}}}})");

    // A new entity refreshed in while a save is in flight: its record joins after the worker is done.
    keepers[0]->Set(3);
    {
        HeldWorker held(*manager.taskController);
        Framework::SetDirty(keepers[0], true);
        auto& holder = run.engine.scene().CreateObject("Late");
        holder.AddComponent<SaveManager::SavedEntityImplementation>().id = "late";
        auto& late = run.engine.scene().CreateObject("Keeper", &holder).AddComponent<Keeper>();
        // Must come before Refresh, which holds this thread until the worker is done; in the
        // opposite order neither would get any further.
        held.ReleaseSoon();
        Framework::Refresh(&late);
        late.Set(4);
    }
    run.SettleSaves();
    // Both values are there: unlike the reload above, a refresh loses nothing of the save in
    // flight.
    EXPECT_EQ(run.Stored(), R"({"entities":{"player":{"data":{"value":3}},"late":{"data":{"value":4}}}})");
}

TEST(SavedEntityDataTest, ValuesConvertToWhatTheListenerAsks) {
    SaveManager::SavedEntityData d;
    d.data = nlohmann::ordered_json::parse(R"({"big":5000000000,"huge":1e300,"whole":12.0,"n":7,"t":"x","nil":null,
                                              "flag":true,"digits":"42"})");
    tide::LogCapture log;
    // The type of the default selects the conversion. With an int default, 12.0 reads as 12, the
    // text "42" as 42 and true as 1, all without a warning.
    EXPECT_EQ(d.GetValue("n", 0), 7);
    EXPECT_EQ(d.GetValue("missing", 5), 5);
    EXPECT_EQ(d.GetValue("whole", 0), 12);
    EXPECT_EQ(d.GetValue("digits", 0), 42);
    EXPECT_EQ(d.GetValue("flag", 0), 1);
    EXPECT_EQ(d.GetValue("nil", "default"), "") << "a stored null is an empty text, not the default";
    EXPECT_EQ(log.Count(tide::LogLevel::Warning), 0);
    // Discards the failures counted so far, so that the count taken at the end covers just the
    // three reads below.
    SaveManager::SavedEntityData::TakeConversionFailures();
    // 5000000000 is above the int limit of 2147483647, 1e300 is far beyond it and "x" is no
    // number. Each read must give the default 3 and one warning, not a cut value: the low 32 bits
    // of 5000000000 would read as 705032704.
    EXPECT_EQ(d.GetValue("big", 3), 3);
    EXPECT_EQ(d.GetValue("huge", 3), 3);
    EXPECT_EQ(d.GetValue("t", 3), 3);
    EXPECT_EQ(log.Count(tide::LogLevel::Warning, "using the default"), 3);
    EXPECT_EQ(SaveManager::SavedEntityData::TakeConversionFailures(), 3);
}

// The cases fail at different stages. Some are not valid JSON or have the wrong shape, while
// others are well-formed documents whose value cannot become an int, which shows only when the
// keeper asks for it. The outcome must be the same for all: value 0, one error and the original
// text under another key.
TEST(SaveDataTest, BadStoredTextsStartFreshAndKeepTheOriginalAside) {
    const std::string good = R"({"entities":{"player":{"data":{"value":250}}}})";
    // A parser that recursed once per bracket could exhaust the stack on 200000 nested arrays;
    // this has to end as an ordinary refusal.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::string cases[] = {
        "not json",
        good.substr(0, good.size() / 2),
        std::string(good.size(), '\0'),
        "\xEF\xBB\xBF" + good,
        good + std::string(1, '\0') + "garbage",
        R"({"entities":{"player":{"data":{"value":1,"value":2}}}})",
        R"({"entities":{"player":{"data":{"value":"lots"}}}})",
        R"({"entities":{"player":{"data":{"value":5000000000}}}})",
        R"({"entities":{"player":{"data":{"value":1e300}}}})",
        deep,
        "{\"entities\":{\"player\":{\"data\":{\"value\":\"\xC3\x28\"}}}}",
        "[1,2,3]",
        R"({"entities":[]})",
    };
    for (const std::string& text : cases) {
        tide::SimFileSystem disk;
        GameRun run(disk);
        run.settings->SetString("save_data", text);
        // Capture starts before the scene is built and loaded, so the error from the load is
        // counted.
        tide::LogCapture log;
        auto keepers = run.Build({"player"});
        run.driver.RunFrames(1);
        EXPECT_EQ(keepers[0]->value, 0) << text.substr(0, 60);
        EXPECT_EQ(log.Count(tide::LogLevel::Error), 1) << text.substr(0, 60);
        // The original is kept under the key the error names, and the next save leaves it alone.
        std::string asideKey;
        // The phrase searched for is 22 characters long including its opening quote, so the key
        // starts at at + 22 and runs to the next quote. With the phrase at 10 and the closing
        // quote at 40, the key is the 8 characters from 32.
        for (const auto& e : log.entries())
            if (auto at = e.text.find("kept unchanged under '"); at != std::string::npos)
                asideKey = e.text.substr(at + 22, e.text.find('\'', at + 22) - at - 22);
        ASSERT_FALSE(asideKey.empty()) << text.substr(0, 60);
        keepers[0]->Set(5);
        run.SettleSaves();
        // By now save_data holds a fresh document, so this copy is what remains of the original;
        // it must match in full, zero bytes included.
        EXPECT_EQ(run.settings->GetString(asideKey, ""), text);
        EXPECT_EQ(run.Stored(), R"({"entities":{"player":{"data":{"value":5}}}})");
    }
}

TEST(SaveDataTest, PartlyUsableTextsLoadWhatTheyCanAndKeepUnknownMembers) {
    struct Case {
        const char* text;
        int value;       // what the player's keeper reads
        int errors;      // one when something was left out, naming it
        const char* written;  // the document after one change, unknown members included
    };
    // In the second row both "gone" and "old" are unusable, yet they share one error, and "note"
    // stays because its record is usable. In the fourth the record is sound but [250] is no int,
    // so the keeper reads 0. The last row has no "entities" at all, which is no error; the member
    // is created on saving and written ahead of "later".
    const Case cases[] = {
        {R"({"entities":{"player":{"data":{"value":250}}},"later":{"x":[1]}})", 250, 0,
         R"({"entities":{"player":{"data":{"value":5}}},"later":{"x":[1]}})"},
        {R"({"entities":{"player":{"data":{"value":250},"note":"hi"},"gone":5,"old":{"data":[1]}}})", 250, 1,
         R"({"entities":{"player":{"data":{"value":5},"note":"hi"}}})"},
        {R"({"entities":{"player":{"data":{"value":250}},"other":{"data":{"deep":{"a":[1,2]}}}}})", 250, 0,
         R"({"entities":{"player":{"data":{"value":5}},"other":{"data":{"deep":{"a":[1,2]}}}}})"},
        {R"({"entities":{"player":{"data":{"value":[250]}}}})", 0, 1, R"({"entities":{"player":{"data":{"value":5}}}})"},
        {R"({"later":1})", 0, 0, R"({"entities":{"player":{"data":{"value":5}}},"later":1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tide::SimFileSystem disk;
        GameRun run(disk);
        run.settings->SetString("save_data", c.text);
        tide::LogCapture log;
        auto keepers = run.Build({"player"});
        run.driver.RunFrames(1);
        EXPECT_EQ(keepers[0]->value, c.value);
        EXPECT_EQ(log.Count(tide::LogLevel::Error), c.errors);
        if (c.errors) EXPECT_EQ(log.Count(tide::LogLevel::Error, "everything usable in it was loaded"), 1);
        // The kept members can be seen only in a written document, so one change is made to force
        // a save.
        keepers[0]->Set(5);
        run.SettleSaves();
        EXPECT_EQ(run.Stored(), c.written);
    }
}

TEST(SaveDataTest, AValueThatIsNeverRewrittenIsKeptAsideOnce) {
    // The record is read on every start and never written again, since nothing marks it dirty.
    tide::SimFileSystem disk;
    // The document is a string inside the settings' own JSON, hence the escaped quotes. Placing it
    // on the disk makes every start, the first included, read it from the file.
    disk.SetFile("/data/settings.json",
                 R"({"texts": {"save_data": "{\"entities\":{\"player\":{\"data\":{\"value\":\"lots\"}}}}"}})");
    std::size_t size = 0;
    for (int start = 0; start < 4; ++start) {
        {
            GameRun run(disk);
            run.Build({"player"});
            run.SettleSaves(10);
            // Each start meets the unreadable "lots" again, so a start that did not recognise the
            // copy already kept would raise this count.
            EXPECT_EQ(run.settings->KeysStartingWith("save_data.unreadable-").size(), 1u);
        }
        // The first start adds the copy and so has no size to compare with; from the second on,
        // the file must not grow.
        if (start > 0) EXPECT_EQ(disk.File("/data/settings.json")->size(), size) << start;
        size = disk.File("/data/settings.json")->size();
    }
}

}  // namespace
}  // namespace raft::test

namespace raft::test {
namespace {

TEST(SavedEntityTest, TheDataFolderLocationKeepsTheDocumentInAFileOfItsOwn) {
    tide::SimFileSystem disk;
    auto build = [](GameRun& run) {
        auto keepers = run.Build({"player"});
        // Build creates a new manager for each run, so the location is set every time, and before
        // the first frame, so that the first load already uses it.
        SaveManager::SaveImplementation::Instance->saveLocation = SaveManager::SaveLocation::PersistentDataFolder;
        return keepers;
    };
    {
        GameRun run(disk);
        auto keepers = build(run);
        run.driver.RunFrames(1);
        keepers[0]->Set(64);
        run.driver.RunFrames(3);
        run.engine.Quit();
        EXPECT_FALSE(run.settings->HasKey("save_data"));
    }
    EXPECT_EQ(disk.File("/data/save_data.json").value_or(""), R"({"entities":{"player":{"data":{"value":64}}}})");
    {
        GameRun again(disk);
        auto keepers = build(again);
        again.driver.RunFrames(1);
        EXPECT_EQ(keepers[0]->value, 64);
    }
    // Damages the file between runs, to show that a document in its own file is kept aside as
    // another file, not under a settings key.
    disk.SetFile("/data/save_data.json", "{broken");
    GameRun broken(disk);
    tide::LogCapture log;
    auto keepers = build(broken);
    broken.driver.RunFrames(1);
    EXPECT_EQ(keepers[0]->value, 0);
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "it is kept unchanged as '/data/save_data.json.unreadable-"), 1);
    bool keptAside = false;
    // The end of the kept file's name is not known here, so the folder is searched by prefix;
    // rfind with position 0 matches only at the start of the name.
    for (const std::string& name : disk.FileNames("/data"))
        if (name.rfind("save_data.json.unreadable-", 0) == 0) keptAside = disk.File("/data/" + name) == "{broken";
    EXPECT_TRUE(keptAside);
}

}  // namespace
}  // namespace raft::test

namespace raft::test {
namespace {

// Loads `text` as the stored save; returns the keeper's value and the errors logged.
std::pair<int, int> LoadStored(const std::string& text) {
    // Each call gets its own disk, so no text kept aside by one call can affect the next.
    tide::SimFileSystem disk;
    GameRun run(disk);
    run.settings->SetString("save_data", text);
    tide::LogCapture log;
    auto keepers = run.Build({"player"});
    run.driver.RunFrames(1);
    return {keepers[0]->value, log.Count(tide::LogLevel::Error)};
}

TEST(SaveDataTest, EveryTruncationAndEveryFlippedBitIsRefusedOrReadWhole) {
    const std::string good = R"({"entities":{"player":{"data":{"value":250}}}})";
    // Starts at 1 because an empty text counts as a first run, and stops before the full length.
    // Each shorter piece lacks at least the last closing brace, so none of them can parse.
    for (std::size_t cut = 1; cut < good.size(); ++cut) {
        const auto [value, errors] = LoadStored(good.substr(0, cut));
        EXPECT_EQ(value, 0) << cut;
        EXPECT_EQ(errors, 1) << cut;
    }
    // A flipped bit either breaks the text (refused, kept aside) or leaves a document that reads whole.
    for (std::size_t byte = 0; byte < good.size(); ++byte)
        for (int bit = 0; bit < 8; ++bit) {
            std::string text = good;
            // Flipping bit 0 of the '2' in 250 gives '3', and the document reads whole as 350. The
            // same flip in the 'v' of "value" gives "walue": still valid, but the key is absent
            // and the keeper gets 0 without an error.
            text[byte] = static_cast<char>(text[byte] ^ (1 << bit));
            const auto [value, errors] = LoadStored(text);
            EXPECT_LE(errors, 1) << byte << ":" << bit;
            // The value is checked only after an error, since a flip that leaves the text valid
            // may change the number to something else.
            if (errors == 1) EXPECT_EQ(value, 0) << byte << ":" << bit;
        }
}

TEST(SaveDataTest, AnEmptyStoredTextIsAFirstRun) {
    const auto [value, errors] = LoadStored("");
    EXPECT_EQ(value, 0);
    EXPECT_EQ(errors, 0) << "nothing was saved yet: nothing to report";
}

}  // namespace
}  // namespace raft::test
