// raft-diver: the game's one binary. Until the desktop player exists it runs headless on an empty
// scene, with the stored settings and the seed wired as the game will use them.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Random.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/PosixFileSystem.h"
#include "platform/storage/SettingsSystem.h"
#include "platform/storage/StoredSettings.h"

namespace {

struct Options {
    int frames = 60;
    unsigned long long seed = tide::Random::kDefaultSeed;
    std::string dataDir;
};

bool ParseNumber(std::string_view text, auto& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Returns 0 when the run should go on, else the exit code.
int Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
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
        } else if (arg == "--headless") {
            // The only mode for now.
        } else if (arg == "--help" || arg == "-h") {
            std::printf("usage: raft-diver [--headless] [--frames N] [--seed N] [--data-dir DIR]\n");
            return -1;
        } else {
            std::fprintf(stderr, "raft-diver: unknown option '%s' (try --help)\n", argv[i]);
            return 2;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int code = Parse(argc, argv, options)) return code < 0 ? 0 : code;
    if (options.dataDir.empty()) options.dataDir = tide::DefaultDataFolder();

    tide::Random::Default().Seed(options.seed);
    tide::PosixFileSystem files;
    tide::StoredSettings settings(options.dataDir, files);
    tide::Engine engine;
    tide::SettingsSystem settingsSystem(engine, settings);

    tide::Log::Info("raft-diver: the desktop player is not built yet; running headless on an empty scene");
    tide::HeadlessDriver driver(engine);
    driver.RunFrames(options.frames);
    engine.Quit();
    std::printf("raft-diver ran %d headless frames on an empty scene (data folder: %s)\n", options.frames,
                options.dataDir.c_str());
    return 0;
}
