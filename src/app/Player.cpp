#include "app/Player.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <cstdio>
#include <ctime>
#include <fstream>

#include "app/Recorder.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/SdlHaptics.h"
#include "platform/render/gl/SdlInput.h"
#include "platform/ui/UiEventSystem.h"

namespace raft::app {
namespace {

void TellScreenSize(tide::Engine& engine, glm::ivec2 size) {
    engine.System<tide::RenderSystem>().SetScreenSize(size.x, size.y);
    engine.System<tide::UiEventSystem>().SetScreenSize(glm::vec2(size));
}

std::string ScreenshotName() {
    const std::time_t now = std::time(nullptr);
    char name[64];
    std::strftime(name, sizeof name, "raft-diver-%Y%m%d-%H%M%S.png", std::localtime(&now));
    return name;
}

}  // namespace

int RunPlayer(tide::Engine& engine, tide::SettingsSystem& settings, const PlayerOptions& options) {
    std::string error;
    std::unique_ptr<tide::Window> window =
        tide::Window::Open({"raft-diver", options.width, options.height, false, true}, error);
    if (!window) {
        std::fprintf(stderr, "raft-diver: %s (without a display, use --headless)\n", error.c_str());
        return 2;
    }
    tide::SdlInput input;
    InputRecorder recorder(input);
    const bool recording = !options.record.empty();
    engine.input().SetSource(recording ? static_cast<tide::InputSource*>(&recorder) : &input);
    tide::SdlInput::BindDefaultButtons(engine.input());
    tide::SdlHaptics rumble;
    tide::HapticsLog hapticsLog(&rumble);
    tide::Haptics::SetCurrent(options.hapticsLog ? static_cast<tide::Haptics*>(&hapticsLog) : &rumble);
    tide::GlRenderer renderer(engine);
    engine.AddSystem(renderer);
    glm::ivec2 size = window->drawableSize();
    TellScreenSize(engine, size);

    tide::RealTimeDriver driver(engine);
    bool quit = false;
    int frame = 0;
    while (!quit) {
        std::string shot;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) quit = true;
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) quit = true;
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12 && !e.key.repeat) shot = ScreenshotName();
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat)
                renderer.showStats = !renderer.showStats;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                size = window->drawableSize();
                TellScreenSize(engine, size);
            }
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) settings.FocusLost();
            input.Handle(e, window->pixelsPerPoint(), glm::vec2(size));
            rumble.Handle(e);
        }
        if (quit || engine.quitRequested()) break;
        if (recording)
            engine.Frame(1.0f / 60);
        else
            driver.Tick();
        ++frame;
        if (options.frames >= 0 && frame >= options.frames) {
            quit = true;
            shot = options.screenshot;
        }
        if (!shot.empty()) {
            // Drawn again offscreen: what the window showed is gone once it swaps.
            if (std::string why = tide::WritePng(shot, renderer.Capture()); !why.empty())
                tide::Log::Error("screenshot: {}", why);
            else
                tide::Log::Info("screenshot written to {}", shot);
        }
        window->Swap();
    }
    engine.RemoveSystem(renderer);
    engine.input().SetSource(nullptr);
    if (recording) {
        const std::string header = fmt::format(
            "# A play recorded by the desktop player; replay it with\n"
            "#   raft-diver --headless --seed {} --size {}x{}{} --script {}",
            options.seed, size.x, size.y, options.scene.empty() ? "" : " --scene " + options.scene, options.record);
        std::ofstream out(options.record, std::ios::trunc);
        out << recorder.Script(header);
        out.close();
        if (!out)
            tide::Log::Error("cannot write the recorded play to {}", options.record);
        else
            tide::Log::Info("recorded play written to {}", options.record);
    }
    tide::Haptics::SetCurrent(nullptr);
    return 0;
}

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::Open(tide::Engine& engine, int width, int height,
                                                           std::string& error) {
    std::unique_ptr<OffscreenRenderer> r(new OffscreenRenderer());
    r->window_ = tide::Window::Open({"raft-diver", 64, 64, true, false}, error);
    if (!r->window_) return nullptr;
    r->renderer_ = std::make_unique<tide::GlRenderer>(engine);
    if (!r->renderer_->ok()) {
        error = "the renderer could not start (the log says why)";
        return nullptr;
    }
    TellScreenSize(engine, {width, height});
    return r;
}

std::string OffscreenRenderer::Screenshot(const std::string& file) {
    // Headless frames are not drawn between screenshots, so a glide would start at the shot itself.
    renderer_->SettleView();
    return tide::WritePng(file, renderer_->Capture());
}

}  // namespace raft::app
