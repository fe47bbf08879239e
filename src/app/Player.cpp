#include "app/Player.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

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

namespace {

#ifdef __EMSCRIPTEN__
constexpr bool kEscapeQuits = false;  // a page cannot close itself: it would only stand still
#else
constexpr bool kEscapeQuits = true;
#endif

// One pass of the player: the window's events, the frame, the screenshot asked for, the swap. The
// desktop calls it in a loop; the browser once per animation frame.
class PlayerLoop {
public:
    PlayerLoop(tide::Engine& engine, Display& display, tide::SdlInput& input, tide::SdlHaptics& rumble,
               const PlayerOptions& options)
        : engine_(engine), display_(display), input_(input), rumble_(rumble), options_(options), driver_(engine) {}

    // False once the play is over.
    bool Step() {
        tide::Window& window = display_.window();
        std::string shot;
        bool quit = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) quit = true;
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE && kEscapeQuits) quit = true;
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12 && !e.key.repeat) shot = ScreenshotName(options_.dataDir);
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat)
                display_.renderer().showStats = !display_.renderer().showStats;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                engine_.SetScreenSize(window.drawableSize());
            // A phone's app going to the background: the game pauses, its state written out.
            if (e.type == SDL_WINDOWEVENT &&
                (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED))
                engine_.FocusLost();
            if (e.type == SDL_APP_WILLENTERBACKGROUND) engine_.FocusLost();
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine_.FocusGained();
            // A touch screen may only make itself known by its first touch (a browser's does).
            if (e.type == SDL_FINGERDOWN) engine_.input().touchScreen = true;
            input_.Handle(e, window.pixelsPerPoint(), glm::vec2(engine_.screenSize()));
            rumble_.Handle(e);
        }
        if (quit || engine_.quitRequested()) return false;
        if (options_.recorder) {
            // The replay runs fixed 1/60 s frames: recorded so, paced on the wall clock, so the play
            // goes at real time whatever the display's rate (at most a few frames to catch up).
            const std::uint64_t now = SDL_GetPerformanceCounter();
            if (last_ != 0) owed_ += static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
            last_ = now;
            int frames = 0;
            for (; owed_ >= 1.0 / 60 && frames < 4; ++frames) {
                engine_.Frame(1.0f / 60);
                owed_ -= 1.0 / 60;
            }
            if (frames == 4) owed_ = 0;
        } else {
            driver_.Tick();
        }
        ++frame_;
        if (options_.frames >= 0 && frame_ >= options_.frames) {
            quit = true;
            shot = options_.screenshot;
        }
        if (!shot.empty()) {
            // Drawn again offscreen: what the window showed is gone once it swaps.
            if (std::string why = tide::WritePng(shot, display_.renderer().Capture()); !why.empty())
                tide::Log::Error("screenshot: {}", why);
            else
                std::printf("screenshot written to %s\n", shot.c_str());
        }
        window.Swap();
        if (frame_ == 1 && options_.afterFirstFrame) options_.afterFirstFrame();
        return !quit;
    }

    // Where the loop is the browser's, nothing after it runs: the quit handlers run here.
    void End() { engine_.Quit(); }

private:
    tide::Engine& engine_;
    Display& display_;
    tide::SdlInput& input_;
    tide::SdlHaptics& rumble_;
    PlayerOptions options_;
    tide::RealTimeDriver driver_;
    int frame_ = 0;
    std::uint64_t last_ = 0;
    double owed_ = 1.0 / 60;  // the first frame runs at once
};

}  // namespace

int RunPlayer(tide::Engine& engine, Display& display, tide::SdlInput& input,
              tide::SdlHaptics& rumble, const PlayerOptions& options) {
    engine.input().touchScreen = engine.input().touchScreen || SDL_GetNumTouchDevices() > 0;
#ifdef __EMSCRIPTEN__
    // The browser owns the loop: a frame per animation frame. The call never returns; the callers'
    // objects stay, but with exceptions on, this function's own frame is given back as it unwinds,
    // so the loop lives on the heap as long as the page.
    auto* loop = new PlayerLoop(engine, display, input, rumble, options);
    emscripten_set_main_loop_arg(
        [](void* self) {
            auto& loop = *static_cast<PlayerLoop*>(self);
            if (loop.Step()) return;
            emscripten_cancel_main_loop();
            loop.End();
        },
        loop, 0, true);
#else
    PlayerLoop loop(engine, display, input, rumble, options);
    while (loop.Step()) {
    }
#endif
    return 0;
}

}  // namespace raft::app
