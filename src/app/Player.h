#pragma once
// The desktop player: a window, SDL input, the GL renderer, and the frame loop on the wall clock.
// Also the offscreen renderer the headless runner uses for `screenshot`.

#include <memory>
#include <string>

#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Window.h"
#include "platform/runtime/Engine.h"
#include "platform/storage/SettingsSystem.h"

namespace raft::app {

struct PlayerOptions {
    int width = 540;  // window points
    int height = 960;
    int frames = -1;          // stop after this many frames; -1 plays until Esc or the window closes
    std::string screenshot;   // written after the last frame when set
    bool hapticsLog = false;  // log every haptic pulse
    // Writes the played input here as a runner script at the end; the play then runs at a fixed
    // 60 frames a second, as the replay will.
    std::string record;
    unsigned long long seed = 0;  // for the replay's command line
    std::string scene;
};

// Plays until Esc, the window closing, a quit request or the frame count. Returns the exit code:
// 0, or 2 when there is no window to be had.
int RunPlayer(tide::Engine& engine, tide::SettingsSystem& settings, const PlayerOptions& options);

// A hidden window with a renderer that draws only when asked (SDL_VIDEODRIVER=offscreen works
// without a display). The screen size goes to the render and UI systems.
class OffscreenRenderer {
public:
    static std::unique_ptr<OffscreenRenderer> Open(tide::Engine& engine, int width, int height, std::string& error);
    // Writes the view as it stands to a PNG; returns what went wrong, or an empty string.
    std::string Screenshot(const std::string& file);

private:
    OffscreenRenderer() = default;
    std::unique_ptr<tide::Window> window_;
    std::unique_ptr<tide::GlRenderer> renderer_;
};

}  // namespace raft::app
