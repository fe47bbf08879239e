#include "app/Player.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/render/gl/SdlHaptics.h"
#include "platform/render/gl/SdlInput.h"

namespace raft::app {
namespace {

// In the data folder's screenshots/, made when missing; the current folder when it cannot be made.
std::string ScreenshotName(const std::string& dataDir) {
    const std::time_t now = std::time(nullptr);
    char name[64];
    std::strftime(name, sizeof name, "raft-diver-%Y%m%d-%H%M%S.png", std::localtime(&now));
    if (dataDir.empty()) return name;
    const std::filesystem::path folder = std::filesystem::path(dataDir) / "screenshots";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        tide::Log::Error("screenshot: cannot make {} ({}); writing into the current folder", folder.string(),
                         error.message());
        return name;
    }
    return (folder / name).string();
}

}  // namespace

std::unique_ptr<Display> Display::Open(tide::Engine& engine, bool hidden, std::string& error) {
    std::unique_ptr<Display> d(new Display(engine));
    const glm::ivec2 size = engine.screenSize();
    // A hidden window only holds the GL context: pictures go to an offscreen buffer of the screen's size.
    d->window_ = tide::Window::Open({"raft-diver", hidden ? 64 : size.x, hidden ? 64 : size.y, hidden, !hidden}, error);
    if (!d->window_) return nullptr;
    d->renderer_ = std::make_unique<tide::GlRenderer>(engine);
    if (!d->renderer_->ok()) {
        error = "the renderer could not start (the log says why)";
        return nullptr;
    }
    if (!hidden) {
        engine.SetScreenSize(d->window_->drawableSize());
        engine.AddSystem(*d->renderer_);
        d->drawsFrames_ = true;
    }
    return d;
}

std::unique_ptr<Display> Display::OpenWindow(tide::Engine& engine, std::string& error) {
    return Open(engine, false, error);
}

std::unique_ptr<Display> Display::OpenOffscreen(tide::Engine& engine, std::string& error) {
    return Open(engine, true, error);
}

Display::~Display() {
    if (drawsFrames_) engine_.RemoveSystem(*renderer_);
}

std::string Display::Screenshot(const std::string& file) {
    const tide::RgbaImage picture = renderer_->Capture();
    sheet_.Add(picture);
    return tide::WritePng(file, picture);
}

std::string Display::Sheet(const std::string& file) {
    if (sheet_.count() == 0) return "no screenshot taken yet to put on a sheet";
    return tide::WritePng(file, sheet_.Compose());
}

int RunPlayer(tide::Engine& engine, Display& display, tide::SdlInput& input,
              tide::SdlHaptics& rumble, const PlayerOptions& options) {
    engine.input().touchScreen = SDL_GetNumTouchDevices() > 0;
    tide::Window& window = display.window();
    tide::RealTimeDriver driver(engine);
    bool quit = false;
    int frame = 0;
    std::uint64_t last = 0;
    double owed = 1.0 / 60;  // the first frame runs at once
    while (!quit) {
        std::string shot;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) quit = true;
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) quit = true;
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12 && !e.key.repeat) shot = ScreenshotName(options.dataDir);
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat)
                display.renderer().showStats = !display.renderer().showStats;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                engine.SetScreenSize(window.drawableSize());
            // A phone's app going to the background: the game pauses, its state written out.
            if (e.type == SDL_WINDOWEVENT &&
                (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED))
                engine.FocusLost();
            if (e.type == SDL_APP_WILLENTERBACKGROUND) engine.FocusLost();
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.FocusGained();
            input.Handle(e, window.pixelsPerPoint(), glm::vec2(engine.screenSize()));
            rumble.Handle(e);
        }
        if (quit || engine.quitRequested()) break;
        if (options.recorder) {
            // The replay runs fixed 1/60 s frames: recorded so, paced on the wall clock, so the play
            // goes at real time whatever the display's rate (at most a few frames to catch up).
            const std::uint64_t now = SDL_GetPerformanceCounter();
            if (last != 0) owed += static_cast<double>(now - last) / static_cast<double>(SDL_GetPerformanceFrequency());
            last = now;
            int frames = 0;
            for (; owed >= 1.0 / 60 && frames < 4; ++frames) {
                engine.Frame(1.0f / 60);
                owed -= 1.0 / 60;
            }
            if (frames == 4) owed = 0;
        } else {
            driver.Tick();
        }
        ++frame;
        if (options.frames >= 0 && frame >= options.frames) {
            quit = true;
            shot = options.screenshot;
        }
        if (!shot.empty()) {
            // Drawn again offscreen: what the window showed is gone once it swaps.
            if (std::string why = tide::WritePng(shot, display.renderer().Capture()); !why.empty())
                tide::Log::Error("screenshot: {}", why);
            else
                std::printf("screenshot written to %s\n", shot.c_str());
        }
        window.Swap();
    }
    return 0;
}

}  // namespace raft::app
