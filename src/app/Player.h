#pragma once
// What the game is shown on, and the desktop player's frame loop on the wall clock.

#include <functional>
#include <memory>
#include <string>

#include "app/ContactSheet.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Window.h"
#include "platform/runtime/Engine.h"
#include "platform/storage/SettingsSystem.h"

namespace tide {
class SdlHaptics;
class SdlInput;
}  // namespace tide

namespace raft::app {

class InputRecorder;

// A window with the GL renderer drawing every frame, or a hidden one (SDL_VIDEODRIVER=offscreen works
// without a display) drawing only when asked. Either way the engine's screen size is the one drawn at.
class Display {
public:
    // A window of the engine's screen size in points; the engine's screen becomes its drawable size.
    static std::unique_ptr<Display> OpenWindow(tide::Engine& engine, std::string& error);
    static std::unique_ptr<Display> OpenOffscreen(tide::Engine& engine, std::string& error);
    ~Display();

    tide::Window& window() { return *window_; }
    tide::GlRenderer& renderer() { return *renderer_; }
    // Writes the view as it stands to a PNG; returns what went wrong, or an empty string.
    std::string Screenshot(const std::string& file);
    // Every screenshot so far, shrunk and side by side, as one PNG.
    std::string Sheet(const std::string& file);

private:
    explicit Display(tide::Engine& engine) : engine_(engine) {}
    static std::unique_ptr<Display> Open(tide::Engine& engine, bool hidden, std::string& error);

    tide::Engine& engine_;
    std::unique_ptr<tide::Window> window_;
    std::unique_ptr<tide::GlRenderer> renderer_;
    bool drawsFrames_ = false;
    ContactSheet sheet_;
};

struct PlayerOptions {
    int frames = -1;         // stop after this many frames; -1 plays until Esc or the window closes
    std::string screenshot;  // written after the last frame when set
    // Set when the play is recorded: it then runs at a fixed 60 frames a second, as the replay will.
    InputRecorder* recorder = nullptr;
    std::string dataDir;  // F12 writes into its screenshots/ folder
    // Called once the first frame is on the screen: start-up work that need not delay it.
    std::function<void()> afterFirstFrame;
};

// Plays until Esc, the window closing, a quit request or the frame count. Returns the exit code.
int RunPlayer(tide::Engine& engine, Display& display, tide::SdlInput& input,
              tide::SdlHaptics& rumble, const PlayerOptions& options);

}  // namespace raft::app
