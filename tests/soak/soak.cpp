// The soak: the seeded bot plays the game for a long stretch of game time, in sessions on one data
// folder, each with its own seed and a restart that loads what the previous one saved. It fails on any
// error-level log line, on a save that is missing, unreadable or not what the game had at the quit, on
// progress lost across a restart, and on a heap that keeps growing. Sanitizer builds add their reports.
// Usage: soak DATA_DIR MINUTES SESSIONS (the folder is emptied first; it must hold nothing but a soak's).
// SOAK_TRACE=1 prints the memory samples, about one a game minute.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "MemoryProbe.h"
#include "StageBot.h"
#include "app/GameAudio.h"
#include "app/GameButtons.h"
#include "economy/MainManager.h"
#include "platform/anim/Tween.h"
#include "platform/log/Log.h"
#include "platform/reflect/SceneFile.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Random.h"
#include "platform/scene/Object.h"
#include "platform/services/AnalyticsEventLog.h"
#include "platform/storage/PosixFileSystem.h"
#include "platform/storage/SettingsSystem.h"
#include "platform/storage/StoredSettings.h"
#include "progression/OnboardingManager.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What must survive a restart.
struct Progress {
    long long money = 0;
    int fishUp = 0, drillUp = 0, speedUp = 0, stage = 0;
    std::vector<std::string> opened;  // the rock boxes no longer standing, "barrier.box"

    bool operator==(const Progress&) const = default;
    std::string Text() const {
        std::string rocks;
        for (const std::string& r : opened) rocks += (rocks.empty() ? "" : " ") + r;
        return "money " + std::to_string(money) + ", levels " + std::to_string(fishUp) + "/" + std::to_string(drillUp) + "/" +
               std::to_string(speedUp) + ", stage " + std::to_string(stage) + ", rocks opened [" + rocks + "]";
    }
};

Progress Read(tide::Engine& engine) {
    Progress p;
    const raft::MainManager& m = *raft::MainManager::Instance;
    p.money = m.money, p.fishUp = m.fishUpLevel, p.drillUp = m.drillUpLevel, p.speedUp = m.speedUpLevel;
    p.stage = raft::OnboardingManager::Instance->lvlOfUnlock;
    for (int barrier = 0; barrier < 2; ++barrier) {
        tide::SceneObject* rocks = engine.scene().Find("/Sea/Barrier" + std::to_string(barrier) + "/Rocks");
        if (!rocks) continue;
        int i = 0;
        for (const tide::Transform* box : rocks->transform.children()) {
            if (!box->sceneObject().activeSelf()) p.opened.push_back(std::to_string(barrier) + "." + std::to_string(i));
            ++i;
        }
    }
    return p;
}

// The files a soak leaves in its data folder; anything else there (a copy of an unreadable settings file)
// is a fault, and a folder holding other files is not one to empty.
bool SoakFile(const fs::path& file) {
    const std::string name = file.filename().string();
    return name == "settings.json" || name.rfind(tide::AnalyticsEventLog::kFileName, 0) == 0;
}

// The save as a reader outside the game sees it: a JSON object whose save document holds the progress.
std::string CheckSaveFile(const fs::path& dir, const Progress& expected) {
    std::ifstream in(dir / "settings.json");
    if (!in) return "no settings.json";
    const json file = json::parse(in, nullptr, false);
    if (!file.is_object() || !file.contains("texts") || !file["texts"].contains("save_data") ||
        !file["texts"]["save_data"].is_string())
        return "settings.json is no settings object with a save document";
    const json save = json::parse(file["texts"]["save_data"].get<std::string>(), nullptr, false);
    if (!save.is_object()) return "the save document is not a JSON object";
    // An entity not saved yet (no raft stage opened) is the game's defaults; a saved one names every field.
    const json main = save.value("/entities/main/data"_json_pointer, json::object());
    const json onboarding = save.value("/entities/onboarding/data"_json_pointer, json::object());
    const int none = main.empty() ? 0 : -1;
    const Progress saved{main.value("money", static_cast<long long>(none)), main.value("fishUpLevel", none),
                         main.value("drillUpLevel", none), main.value("speedUpLevel", none),
                         onboarding.value("lvlOfUnlock", onboarding.empty() ? 0 : -1), expected.opened};
    if (saved.money < 0 || saved.fishUp < 0 || saved.drillUp < 0 || saved.speedUp < 0 || saved.stage < 0 || saved.stage > 4)
        return "the save's progress is missing or out of range: " + saved.Text();
    if (!(saved == expected)) return "the save holds " + saved.Text() + "; the game had " + expected.Text();
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (!SoakFile(e.path())) return "unexpected file in the data folder: " + e.path().filename().string();
    return {};
}

int failures = 0;

void Fail(const std::string& why) {
    std::fprintf(stderr, "soak: FAIL: %s\n", why.c_str());
    ++failures;
}

// Error lines so far fail the run; the capture is emptied so that an hour's log does not pile up.
int warnings = 0;
void DrainLog(tide::LogCapture& log) {
    for (const std::string& line : log.Lines(tide::LogLevel::Error)) Fail("error logged: " + line);
    warnings += log.Count(tide::LogLevel::Warning);
    log.Clear();
}

// One session: the desktop player's set-up on the data folder (the event file kept there, silent audio),
// the bot for `frames` frames, then the quit. Returns the progress after the quit.
Progress PlaySession(const fs::path& dir, int session, long long frames, double startMinute, const Progress& last,
                     raft::soak::MemoryTrend& memory, tide::LogCapture& log) {
    tide::PosixFileSystem files;
    tide::StoredSettings settings(dir.string(), files);
    tide::Engine engine;
    tide::SettingsSystem settingsSystem(engine, settings);
    engine.SetScreenSize({540, 960});
    raft::app::BindGameButtons(engine.input());
    tide::AnalyticsEventLog analytics(dir.string());
    analytics.Install();
    raft::app::GameAudio audio(RAFT_GAME_SOUNDS, false, false);
    if (const tide::SceneLoadResult loaded = tide::SceneFile::Load(RAFT_GAME_SCENE, engine.scene()); !loaded.ok()) {
        Fail(loaded.Report());
        return last;
    }
    raft::bot::StageBot bot(engine);
    const bool trace = std::getenv("SOAK_TRACE") != nullptr;
    bot.Step();
    if (session > 1 && !(Read(engine) == last))
        Fail("session " + std::to_string(session) + " loaded " + Read(engine).Text() + "; the last quit left " + last.Text());
    while (bot.frame < frames) {
        bot.Step();
        if (bot.frame % 3600 < 6) {  // about every game minute
            const raft::soak::MemorySample m = memory.Sample(session, startMinute + static_cast<double>(bot.frame) / 3600);
            if (trace)
                std::fprintf(stderr, "soak: session %d minute %.1f heap %zu KiB, %zu objects, dead names %zu KiB\n", session,
                             m.minute, m.heapBytes / 1024, engine.scene().objectCount(), tide::handles::DeadNameBytes() / 1024);
            DrainLog(log);
        }
    }
    const raft::soak::MemorySample at = memory.Sample(session, startMinute + static_cast<double>(bot.frame) / 3600);
    const tide::TweenRunner* tweens = engine.FindSystem<tide::TweenRunner>();
    const std::size_t objects = engine.scene().objectCount(), routines = engine.scheduler().routineCount();
    engine.Quit();
    const Progress now = Read(engine);
    std::printf("%7d %4d %3d:%02d %9.1f %8.1f %8zu %8zu %6zu %9zu   %s\n", session, session, static_cast<int>(startMinute),
                static_cast<int>(startMinute * 60) % 60, static_cast<double>(at.heapBytes) / 1048576.0,
                static_cast<double>(at.rssBytes) / 1048576.0, objects, routines, tweens ? tweens->activeCount() : 0,
                tide::handles::DeadNameBytes() / 1024, now.Text().c_str());
    std::fflush(stdout);
    return now;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: soak DATA_DIR MINUTES SESSIONS\n");
        return 2;
    }
    const fs::path dir = argv[1];
    const double minutes = std::atof(argv[2]);
    const int sessions = std::atoi(argv[3]);
    if (!(minutes > 0) || sessions < 1) {
        std::fprintf(stderr, "soak: MINUTES must be above 0 and SESSIONS at least 1\n");
        return 2;
    }
    std::error_code ec;
    if (fs::exists(dir, ec)) {
        for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
            if (!SoakFile(e.path())) {
                std::fprintf(stderr, "soak: %s holds %s: give an empty folder or one a soak used\n", dir.c_str(),
                             e.path().filename().c_str());
                return 2;
            }
            fs::remove(e.path(), ec);
        }
    }
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) {
        std::fprintf(stderr, "soak: cannot make the folder %s\n", dir.c_str());
        return 2;
    }
    tide::Log::SetConsoleLevel(tide::LogLevel::Warning);
    tide::LogCapture log;

    const long long perSession = static_cast<long long>(minutes * 3600 / sessions);
    raft::soak::MemoryTrend memory;
    Progress last;
    std::printf("session seed  start  heap MiB  rss MiB  objects routines tweens names KiB   progress at the quit\n");
    for (int s = 1; s <= sessions; ++s) {
        tide::Random::Default().Seed(static_cast<unsigned long long>(s));
        memory.NoEngine();
        last = PlaySession(dir, s, perSession, static_cast<double>((s - 1) * perSession) / 3600, last, memory, log);
        DrainLog(log);
        if (const std::string why = CheckSaveFile(dir, last); !why.empty()) Fail("after session " + std::to_string(s) + ": " + why);
    }
    memory.NoEngine();
    std::printf("%s\n", memory.Summary().c_str());
    if (const std::string why = memory.Verdict(); !why.empty()) Fail(why);
    std::printf("%d warnings logged; %s\n", warnings, failures ? "soak: FAILED" : "soak: passed");
    return failures ? 1 : 0;
}
