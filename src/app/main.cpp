// raft-diver: the game's one binary. Until the desktop player exists it runs headless.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"

int main(int argc, char** argv) {
    int frames = 60;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atoi(argv[++i]);
    }
    tide::Log::Info("raft-diver: no desktop player yet; running headless on an empty scene for {} frames", frames);
    tide::Engine engine;
    tide::HeadlessDriver driver(engine);
    driver.RunFrames(frames);
    engine.Quit();
    std::printf("raft-diver ran %d headless frames on an empty scene\n", frames);
    return 0;
}
