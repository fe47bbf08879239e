// raft-diver: the game's one binary. By default the desktop player (a window); with --headless the
// fixed-rate runner with an optional script, which renders offscreen when asked (--render,
// --screenshot). Without --scene it plays the game's own scene, scenes/game.json.
#include <charconv>

#include "platform/text/Numbers.h"
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/GameAudio.h"
#include "app/GameButtons.h"
#include "app/Player.h"
#include "app/Recorder.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"

#include "platform/log/Log.h"
#include "platform/reflect/SceneFile.h"
#include "platform/render/gl/SdlHaptics.h"
#include "platform/render/gl/SdlInput.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Random.h"
#include "platform/services/AnalyticsEventLog.h"
#include "platform/services/Haptics.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/PosixFileSystem.h"
#include "platform/storage/SettingsSystem.h"
#include "platform/storage/StoredSettings.h"

#ifdef RAFT_WEB_PAGE
#include "app/WebPage.h"
#include "platform/storage/SyncedFileSystem.h"
#endif

namespace {

// A negative number means the option was not given, so `--frames 0` stays distinct from no
// --frames at all. Code that reads these fields has to test for that before using them.
struct Options {
    int frames = -1;
    double seconds = -1;
    double fps = 60;
    unsigned long long seed = tide::Random::kDefaultSeed;
    std::string dataDir;
    std::string script;
    std::string scene;
    std::string screenshot;
    int width = -1, height = -1;  // headless: 1080 x 1920; the window: 540 x 960 points
    bool headless = false;
    bool render = false;
    bool hapticsLog = false;
    bool analyticsLog = false;
    bool soundLog = false;
    std::string record;
};

constexpr const char* kUsage =
    "usage: raft-diver [--scene FILE] [--data-dir DIR] [--seed N] [--size WxH] [--frames N]\n"
    "                  [--screenshot FILE] [--record FILE] [--haptics-log]\n"
    "                  [--analytics-log] [--sound-log]\n"
    "       raft-diver --headless [--render] [--scene FILE] [--script FILE | --script -] [--data-dir DIR]\n"
    "                  [--seed N] [--size WxH] [--fps N] [--frames N | --seconds S] [--screenshot FILE]\n"
    "                  [--haptics-log] [--analytics-log] [--sound-log]\n"
    "The window plays until Esc; F12 writes a screenshot. --screenshot writes the view after the last frame;\n"
    "--render lets a headless script take screenshots (offscreen, no display needed). --haptics-log logs\n"
    "each haptic pulse (headless runs have no device, so pulses are only logged). --record writes the\n"
    "played input as a script that replays the same play headless. --analytics-log prints each analytics\n"
    "event to stderr as it happens (the window keeps them in analytics-events.jsonl in the data folder).\n"
    "--sound-log logs each sound started (headless runs are silent).\n";

// Succeeds only when the number takes up the whole text: "12x" is refused because reading stops at
// the x. The type of out decides what is read, an int for --frames and an unsigned 64-bit kind of
// number for --seed.
bool ParseNumber(std::string_view text, auto& out) {
    const auto [end, ec] = tide::FromChars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Returns 0 when the run should go on, else the exit code.
int Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the argument after the option and moves i past it, so a branch may call this only
        // once. At the end of the command line it gives an empty view, which the checks in each
        // branch turn into that option's own error.
        auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) return {};
            return argv[++i];
        };
        if (arg == "--frames") {
            if (!ParseNumber(value(), o.frames) || o.frames < 0) {
                std::fprintf(stderr, "raft-diver: --frames needs a whole number of frames, 0 or more\n");
                return 2;
            }
        } else if (arg == "--seed") {
            if (!ParseNumber(value(), o.seed)) {
                std::fprintf(stderr, "raft-diver: --seed needs a whole number\n");
                return 2;
            }
        } else if (arg == "--data-dir") {
            o.dataDir = std::string(value());
            if (o.dataDir.empty()) {
                std::fprintf(stderr, "raft-diver: --data-dir needs a folder\n");
                return 2;
            }
        } else if (arg == "--seconds") {
            const std::string v(value());
            char* end = nullptr;
            // strtod needs a terminated string, hence the copy. It stops at the first character it
            // cannot use, so for "2.5s" end points at the s and the value is refused; it also
            // accepts "inf" and "nan", which the isfinite test keeps out.
            o.seconds = std::strtod(v.c_str(), &end);
            if (v.empty() || *end || !std::isfinite(o.seconds) || o.seconds < 0) {
                std::fprintf(stderr, "raft-diver: --seconds needs a number of seconds, 0 or more\n");
                return 2;
            }
        } else if (arg == "--fps") {
            // Read as an int although the option is stored as a double, so "29.97" is refused. The
            // lower bound keeps a frame's length finite, and the recording check can later cast
            // the rate back to int without loss.
            int fps = 0;
            if (!ParseNumber(value(), fps) || fps < 1 || fps > 1000) {
                std::fprintf(stderr, "raft-diver: --fps needs a whole number from 1 to 1000\n");
                return 2;
            }
            o.fps = fps;
        } else if (arg == "--size") {
            const std::string_view v = value();
            // Splits at the first x: for "1080x1920" it is at index 4, leaving "1080" and "1920".
            // In "1080x19x2" the second part is "19x2", which does not parse whole, so the size is
            // refused.
            const auto x = v.find('x');
            if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), o.width) ||
                !ParseNumber(v.substr(x + 1), o.height) || o.width < 1 || o.height < 1) {
                std::fprintf(stderr, "raft-diver: --size needs WIDTHxHEIGHT in pixels, like 1080x1920\n");
                return 2;
            }
        } else if (arg == "--script" || arg == "--scene") {
            (arg == "--script" ? o.script : o.scene) = std::string(value());
            if ((arg == "--script" ? o.script : o.scene).empty()) {
                std::fprintf(stderr, "raft-diver: %s needs a file\n", argv[i - 1]);
                return 2;
            }
        } else if (arg == "--screenshot") {
            o.screenshot = std::string(value());
            if (o.screenshot.empty()) {
                std::fprintf(stderr, "raft-diver: --screenshot needs a file\n");
                return 2;
            }
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--render") {
            o.render = true;
        } else if (arg == "--record") {
            o.record = std::string(value());
            if (o.record.empty()) {
                std::fprintf(stderr, "raft-diver: --record needs a file\n");
                return 2;
            }
        } else if (arg == "--haptics-log") {
            o.hapticsLog = true;
        } else if (arg == "--analytics-log") {
            o.analyticsLog = true;
        } else if (arg == "--sound-log") {
            o.soundLog = true;
        } else if (arg == "--help" || arg == "-h") {
            std::printf("%s", kUsage);
            // Any value but 0 stops the run; the negative one lets main tell printed help from an
            // error and exit with 0.
            return -1;
        } else {
            std::fprintf(stderr, "raft-diver: unknown option '%s' (try --help)\n", argv[i]);
            return 2;
        }
    }
    return 0;
}

bool ReadText(const std::string& file, std::string& text) {
    // Standard input is read to its end before anything starts, so a script piped in cannot react
    // to the run's output. This path always succeeds, and empty input simply becomes an empty
    // script.
    if (file == "-") {
        std::ostringstream ss;
        ss << std::cin.rdbuf();
        text = ss.str();
        return true;
    }
    // Binary mode hands the parser the file's bytes without any line-ending translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

// The load report goes to stderr here, so the caller only needs the result; on false, main skips
// the run and keeps its exit code of 2.
bool LoadScene(const Options& options, tide::Engine& engine) {
    const tide::SceneLoadResult loaded = tide::SceneFile::Load(options.scene, engine.scene());
    if (!loaded.ok()) std::fprintf(stderr, "%s\n", loaded.Report().c_str());
    return loaded.ok();
}

// Used both for the header of a new recording and for the check before a replay, so the two sides
// compare the same facts. Size and rate are passed in because a window's real values can differ
// from the options.
raft::app::RecordedRun ThisRun(const Options& options, glm::ivec2 size, int fps) {
    return {raft::app::BuildId(), options.seed, size.x, size.y, fps, options.scene};
}

void WriteRecording(const Options& options, tide::Engine& engine, const raft::app::InputRecorder& recorder) {
    // The recording played at a fixed 60 frames a second, at the size the window drew at.
    const std::string header = raft::app::RecordingHeader(ThisRun(options, engine.screenSize(), 60), options.record);
    // An existing file of that name is emptied at this point, before the new recording is written.
    std::ofstream out(options.record, std::ios::trunc);
    out << recorder.Script(header);
    // Closed before the test because written text may still sit in the stream's buffer: a full
    // disk can show up only when it is flushed, and close records that failure in the stream.
    out.close();
    if (!out)
        tide::Log::Error("cannot write the recorded play to {}", options.record);
    else
        tide::Log::Info("recorded play written to {}", options.record);
}

// The headless run: the script, then any frames or seconds asked for, then the screenshot.
int RunHeadless(const Options& options, const raft::app::ParsedScript& script, tide::Engine& engine,
                tide::ScriptedInput& input, raft::app::Display* display) {
    tide::HeadlessDriver driver(engine, static_cast<float>(options.fps));
    raft::app::ScriptRunner runner(engine, driver, input, std::cout, std::cerr);
    // Without a display both functions stay empty, and the script's screenshot and sheet commands
    // then fail with a message. The lambdas refer to this function's own parameter, which is sound
    // because the runner ends with the function.
    if (display) {
        runner.screenshot = [&](const std::string& file) { return display->Screenshot(file); };
        runner.sheet = [&](const std::string& file) { return display->Sheet(file); };
    }
    int code = 0;
    if (!options.script.empty()) code = runner.Run(script);
    // Only a code of 2 skips the extra frames; after a failed expect (1) they still run, and so
    // does the screenshot below, so a failing script can still leave a picture. A quit skips the
    // frames but not the screenshot.
    if (code != 2 && !runner.quitRequested()) {
        if (options.frames >= 0) driver.RunFrames(options.frames);
        if (options.seconds >= 0) driver.RunSeconds(static_cast<float>(options.seconds));
        // With nothing asked for, the run still does something: 60 frames, which is one second at
        // the default rate.
        if (options.script.empty() && options.frames < 0 && options.seconds < 0) driver.RunFrames(60);
    }
    if (code != 2 && display && !options.screenshot.empty()) {
        // A screenshot that cannot be written replaces a code of 0 or 1 with 2.
        if (std::string why = display->Screenshot(options.screenshot); !why.empty()) {
            std::fprintf(stderr, "raft-diver: screenshot: %s\n", why.c_str());
            code = 2;
        }
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Zero goes on, a negative code is printed help and exits with 0, and a positive one is passed
    // on as the exit code.
    if (const int code = Parse(argc, argv, options)) return code < 0 ? 0 : code;
    if (options.dataDir.empty()) options.dataDir = tide::DefaultDataFolder();
    if (options.scene.empty()) options.scene = RAFT_GAME_SCENE;
    // Combinations are checked after parsing, since --headless may come after the options that
    // depend on it. Both checks run before any file, device or window is opened.
    if (!options.headless && (!options.script.empty() || options.seconds >= 0 || options.render)) {
        std::fprintf(stderr, "raft-diver: --script, --seconds and --render go with --headless\n");
        return 2;
    }
    if (options.headless && !options.record.empty()) {
        std::fprintf(stderr, "raft-diver: --record records the desktop player; leave out --headless\n");
        return 2;
    }
    // Filled in only now because the defaults depend on --headless, which may stand anywhere on
    // the command line.
    if (options.width < 0) options.width = options.headless ? 1080 : 540;
    if (options.height < 0) options.height = options.headless ? 1920 : 960;

    // The script is checked whole before anything runs.
    raft::app::ParsedScript script;
    if (!options.script.empty()) {
        std::string text;
        if (!ReadText(options.script, text)) {
            std::fprintf(stderr, "raft-diver: cannot read the script %s\n", options.script.c_str());
            return 2;
        }
        script = raft::app::ParseScript(text, options.script == "-" ? "stdin" : options.script);
        if (!script.ok()) {
            std::fprintf(stderr, "%s\n", script.error.c_str());
            return 2;
        }
        // A recorded play replays alike only with what it was recorded with: say where this run differs.
        if (const auto recorded = raft::app::ReadRecordingHeader(text)) {
            // A script implies --headless by now, so the size and rate in the options are the ones
            // this run will really use. Differences are only warned about; the replay goes on.
            const auto now = ThisRun(options, {options.width, options.height}, static_cast<int>(options.fps));
            for (const std::string& why : raft::app::ReplayDifferences(*recorded, now))
                std::fprintf(stderr, "raft-diver: warning: replaying %s: %s\n", options.script.c_str(), why.c_str());
        }
    }

    // Seeded before the engine is built and the scene is loaded, so draws from this generator
    // during loading follow --seed as well.
    tide::Random::Default().Seed(options.seed);
    tide::PosixFileSystem disk;
#ifdef RAFT_WEB_PAGE
    // The page's data folder is in memory: every durable write is copied on to the browser's store.
    tide::SyncedFileSystem files(disk, [](const std::string&) { raft::app::WebPage::SyncData(); });
#else
    // Both builds call the file system `files`, so the code below does not depend on which one it
    // got.
    tide::FileSystem& files = disk;
#endif
    tide::StoredSettings settings(options.dataDir, files);
    tide::Engine engine;
    tide::SettingsSystem settingsSystem(engine, settings);

    // Set before the sounds' thread starts: no other thread may be running while the environment changes.
    if (options.headless) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Audio: SDL's device in the window, opened after the first frame; headless runs are silent.
    // --sound-log logs every sound. The sounds render while the window and the renderer start.
    raft::app::GameAudio audio(RAFT_GAME_SOUNDS, false, options.soundLog, true);

    // The screen: one size for every mode, set before anything reads it. A window may give more
    // pixels than points; it then sets the size it really draws at. Plain headless runs never touch GL.
    engine.SetScreenSize({options.width, options.height});
    // Stays null for a headless run that asked for neither --render nor --screenshot. A window run
    // either gets one or returns below, which is why RunPlayer can be given *display without a
    // test.
    std::unique_ptr<raft::app::Display> display;
    if (!options.headless || options.render || !options.screenshot.empty()) {
        std::string error;
        if (options.headless)
            display = raft::app::Display::OpenOffscreen(engine, error);
        else
            display = raft::app::Display::OpenWindow(engine, error);
        if (!display) {
            std::fprintf(stderr, "raft-diver: %s\n",
                         (options.headless ? "cannot render offscreen: " + error
                                           : error + " (without a display, use --headless)")
                             .c_str());
            return 2;
        }
    }

    // Input: the window's events or the script's, with the game's buttons on the same keys.
    tide::ScriptedInput scripted;
    // The SDL input and the recorder exist only for the window. The recorder is declared after the
    // input it wraps, so it is destroyed first.
    std::unique_ptr<tide::SdlInput> sdl;
    std::unique_ptr<raft::app::InputRecorder> recorder;
    if (options.headless) {
        engine.input().SetSource(&scripted);
    } else {
        sdl = std::make_unique<tide::SdlInput>();
        if (!options.record.empty()) recorder = std::make_unique<raft::app::InputRecorder>(*sdl);
        // The recorder, when there is one, takes the place of the SDL source it wraps, so the
        // engine reads its input through it. The cast gives both branches of the conditional a
        // common pointer type.
        engine.input().SetSource(recorder ? static_cast<tide::InputSource*>(recorder.get()) : sdl.get());
    }
    raft::app::BindGameButtons(engine.input());

    // Haptics: a game controller's rumble in the window; headless runs have no device.
    std::unique_ptr<tide::SdlHaptics> rumble;
    if (!options.headless) rumble = std::make_unique<tide::SdlHaptics>();
    // Wraps the real device, or null in a headless run, and is always built; it becomes the
    // current one only with --haptics-log. Otherwise the device itself is current, which headless
    // means null.
    tide::HapticsLog hapticsLog(rumble.get());
    tide::Haptics::SetCurrent(options.hapticsLog ? static_cast<tide::Haptics*>(&hapticsLog) : rumble.get());

    // Analytics: the window keeps every event in the data folder (the player can switch the file off);
    // none is sent. Headless runs (tests, replays) keep no file: --analytics-log shows their events.
    tide::AnalyticsEventLog analytics(options.dataDir);
    // The setting is read on each call, so a change takes effect without a restart; the fallback
    // of 1 keeps the log on until the player has chosen. Settings is held by reference and must
    // outlive the log, which its earlier declaration ensures.
    analytics.enabled = [&settings, headless = options.headless] {
        return !headless && settings.GetInt("settings.analyticsLog", 1) != 0;
    };
    analytics.echo = options.analyticsLog;
    // Comes after enabled and echo are set and before the scene loads, so events sent while the
    // scene starts already meet the finished setup.
    analytics.Install();

#ifdef RAFT_WEB_PAGE
    raft::app::WebPage page(engine);
#endif
    // Holds the exit code for a scene that cannot be loaded; a run that does start overwrites it.
    int code = 2;
    audio.Ready();
    if (LoadScene(options, engine)) {
        if (options.headless)
            code = RunHeadless(options, script, engine, scripted, display.get());
        else
            code = raft::app::RunPlayer(engine, *display, *sdl, *rumble,
                                        {options.frames, options.screenshot, recorder.get(), options.dataDir,
                                         [&audio] { audio.OpenDevice(); }});
        // Called while the display, input and settings are still alive, since these locals are
        // destroyed only when main returns. It is skipped if the scene never loaded.
        engine.Quit();
        if (recorder) WriteRecording(options, engine, *recorder);
    }
    // The sources and haptics objects were declared after the engine, so they are destroyed before
    // it. Both pointers are cleared first, so nothing that runs during that teardown can reach an
    // object already gone.
    engine.input().SetSource(nullptr);
    tide::Haptics::SetCurrent(nullptr);
    return code;
}
