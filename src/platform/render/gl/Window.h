#pragma once
// An SDL window with an OpenGL 3.3 core context, high-DPI aware. Hidden windows serve offscreen
// rendering (SDL_VIDEODRIVER=offscreen gives a context without a display).

#include <glm/vec2.hpp>
#include <memory>
#include <string>

struct SDL_Window;

namespace tide {

struct WindowOptions {
    std::string title = "raft-diver";
    int width = 540;  // in window points; the drawable may have more pixels on a high-DPI screen
    int height = 960;
    bool hidden = false;
    bool resizable = true;
};

class Window {
public:
    // Null, with `error` set, when there is no video or no GL 3.3 context to be had.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return window_; }
    // The size in pixels that GL draws into.
    glm::ivec2 drawableSize() const;
    // Drawable pixels per window point, to turn mouse positions into pixels.
    glm::vec2 pixelsPerPoint() const;
    void Swap();

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace tide
